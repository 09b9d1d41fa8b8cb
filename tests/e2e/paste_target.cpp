// Stands in for a paint program: a window of its own class that, on Ctrl+V,
// writes the clipboard's image to a file and quits.
//   bildfang-paste-target CLASS OUT.png
// Started by Bildfang as its paint program it gets no arguments; then
// BILDFANG_PASTE_CLASS and BILDFANG_PASTE_OUT say the same.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

namespace {

class Target : public QWidget {
public:
    explicit Target(QString out) : out_(std::move(out)) {
        setWindowTitle(QStringLiteral("Einfügen-Ziel"));
        resize(200, 150);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste)) {
            const QImage image = QGuiApplication::clipboard()->image();
            image.save(out_, "PNG");
            QApplication::quit();
        }
    }

private:
    QString out_;
};

} // namespace

int main(int argc, char** argv) {
    // The window class (WM_CLASS) comes from the application name.
    QApplication app(argc, argv);
    const QString className =
        argc >= 3 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("BILDFANG_PASTE_CLASS");
    const QString out =
        argc >= 3 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("BILDFANG_PASTE_OUT");
    if (className.isEmpty() || out.isEmpty())
        return 2;
    QApplication::setApplicationName(className);
    Target target(out);
    target.show();
    return app.exec();
}
