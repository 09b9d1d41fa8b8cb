// Stands in for a paint program: a window of its own class that, on Ctrl+V,
// writes the clipboard's image to a file and quits.
//   bildfang-paste-target CLASS OUT.png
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
    if (argc < 3)
        return 2;
    QApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    Target target(QString::fromLocal8Bit(argv[2]));
    target.show();
    return app.exec();
}
