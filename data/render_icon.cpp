// Renders the application icon's SVG to the PNG sizes of the hicolor theme:
//   bildfang-render-icon ICON.svg OUT_DIR SIZE...   writes OUT_DIR/SIZE/bildfang.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so this has to come
    // first; with "offscreen" the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: bildfang-render-icon ICON.svg OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString& text : args.mid(3)) {
        // Text that is no number becomes 0, which makes a null image; save() then fails and the
        // run ends with 1. Sizes written before that stay on disk.
        const int size = text.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so whatever the SVG leaves unpainted must be cleared.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Painting has to be finished before the image is saved.
        painter.end();
        const QString folder = QDir(args[2]).filePath(text);
        if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath("bildfang.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %d pixel icon into %s\n", size,
                         qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
