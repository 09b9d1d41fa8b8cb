// bildfang-clipboard: keeps a picture on the clipboard after Bildfang has
// ended. Reads a PNG from its standard input, offers it as Bildfang did (PNG,
// BMP and the other picture types Qt offers) and ends as soon as another
// program takes the clipboard, or when the display goes. With --text it
// reads UTF-8 text instead (an upload's link) and offers that.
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

    const bool text = argc > 1 && QByteArray(argv[1]) == "--text";
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray content = input.readAll();
    input.close();
    const QImage picture = text ? QImage() : QImage::fromData(content, "PNG");
    if (!text && picture.isNull())
        return 1;

    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    if (text)
        clipboard->setText(QString::fromUtf8(content));
    else
        clipboard->setImage(picture);
    if (!clipboard->ownsClipboard())
        return 1;
    return app.exec();
}
