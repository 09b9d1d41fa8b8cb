// bildfang-clipboard: keeps a picture on the clipboard after Bildfang has
// ended. Reads a PNG from its standard input, offers it as Bildfang did (PNG,
// BMP and the other picture types Qt offers) and ends as soon as another
// program takes the clipboard, or when the display goes.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    // Out of the starting terminal's session: closing it must not end us.
    ::setsid();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("bildfang-clipboard"));

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QImage picture = QImage::fromData(input.readAll(), "PNG");
    input.close();
    if (picture.isNull())
        return 1;

    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    clipboard->setImage(picture);
    if (!clipboard->ownsClipboard())
        return 1;
    return app.exec();
}
