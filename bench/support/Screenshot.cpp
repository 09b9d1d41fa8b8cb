/*
 * Builds two synthetic pictures of a screen, both laid out for a width of 1920 and stretched by
 * the real width. The simpler one paints flat shapes and text with QPainter, then writes a noisy
 * photo region straight into the pixel rows. The desktop one paints a wallpaper, lets drawPhoto
 * fill the viewer's area, then has drawWindow render real widgets back to front, so the order of
 * calls is the stacking order. A painter is finished before rows are written directly. The grain
 * starts from fixed seeds, so it repeats from run to run.
 */
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

gfx::Bitmap screenshot(int width, int height) {
    gfx::Bitmap bitmap(width, height, gfx::PixelDepth::Bits32);
    QImage& img = bitmap.image();
    QPainter p(&img);
    // Vertical places follow the width as well: at 3840, s is 2 and the 40-pixel bar becomes 80.
    // Only the sidebar, the page and the two runs of text stretch with the height.
    const double s = width / 1920.0;
    p.fillRect(img.rect(), QColor(240, 240, 240));
    p.fillRect(0, 0, width, int(40 * s), QColor(32, 48, 72));
    p.fillRect(0, int(40 * s), int(260 * s), height, QColor(225, 228, 232));
    const QRect page(int(280 * s), int(60 * s), int(900 * s), height - int(80 * s));
    p.fillRect(page, Qt::white);

    QFont font("Liberation Sans");
    font.setPixelSize(int(15 * s));
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(30, 30, 30));
    const QString words = "Bildfang schneidet ein Rechteck aus dem Bildschirm, zeigt es an und "
                          "speichert es als PNG, JPEG oder BMP; 0123456789 ÄÖÜ äöü ß ";
    // The text is longer than a line needs, so the clip cuts it 20 units inside the page: at width
    // 1920 it shows from x 300 to 1160.
    p.setClipRect(page.adjusted(int(20 * s), 0, -int(20 * s), 0));
    // Each line starts one character further into the words, so neighbouring lines differ; the
    // pattern starts again after 40 lines.
    for (int y = int(90 * s), line = 0; y < height - int(40 * s); y += int(22 * s), ++line)
        p.drawText(int(300 * s), y, words.mid(line % 40) + words);
    p.setClipping(false);
    for (int y = int(80 * s), line = 0; y < height; y += int(30 * s), ++line)
        p.drawText(int(20 * s), y, QStringLiteral("Eintrag %1").arg(line));
    // Three columns by two rows: at s = 1, i = 4 lands in column 1, row 1, at (1330, 130), with
    // hue 240.
    for (int i = 0; i < 6; ++i)
        p.fillRect(int((1220 + 110 * (i % 3)) * s), int((80 + 50 * (i / 3)) * s), int(96 * s),
                   int(36 * s), QColor::fromHsv(i * 60, 160, 210));
    p.end();

    // The rows below are addressed without the painter's clipping, so the height must reach the
    // photo's end. At width 1920 that is 200 + 820 = 1020 rows, which a 16:9 picture has.
    const QRect photo(int(1220 * s), int(200 * s), int(660 * s), int(820 * s));
    std::uint32_t grain = 7;
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            // A linear congruential generator that relies on unsigned wrap-around. The grain is
            // taken from the top four bits, as the low bits of such a generator repeat quickly; 0
            // to 15 becomes -8 to 7. All three channels get the same offset, so the grain changes
            // brightness rather than hue.
            grain = grain * 1664525u + 1013904223u;
            const int n = int(grain >> 28) - 8;
            const double u = double(x - photo.left()) / photo.width();
            const double v = double(y - photo.top()) / photo.height();
            // Stays within 0 and 1. At the top-left corner u and v are 0, so sky is 0.5 and the
            // colour before grain is (75, 140, 200).
            const double sky = 0.5 + 0.5 * std::sin(6 * u + 3 * v) * std::cos(4 * v);
            row[x] = qRgb(std::clamp(int(60 + 150 * v + 30 * sky) + n, 0, 255),
                          std::clamp(int(90 + 100 * sky) + n, 0, 255),
                          std::clamp(int(200 - 120 * v + 20 * u) + n, 0, 255));
        }
    }
    return bitmap;
}

namespace {

// Smooth value noise of a few octaves in [0, 1]: the shapes of a photograph
// without its fine detail, which the grain below adds.
double landscapeNoise(double x, double y) {
    // Gives each lattice point a fixed value from 0 to 1, so neighbouring cells agree on their
    // shared corners. The arithmetic is unsigned because the products are meant to wrap.
    const auto hash = [](int i, int j) {
        std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(j) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    double sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0; octave < 5; ++octave) {
        const int i = int(std::floor(x)), j = int(std::floor(y));
        const double fx = x - i, fy = y - j;
        // Smoothstep weights: their slope is zero at the cell borders, so cells join without a
        // crease. An fx of 0.25 becomes 0.15625.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = hash(i, j) + sx * (hash(i + 1, j) - hash(i, j));
        const double bottom = hash(i, j + 1) + sx * (hash(i + 1, j + 1) - hash(i, j + 1));
        sum += amplitude * (top + sy * (bottom - top));
        weight += amplitude;
        amplitude *= 0.5;
        // A factor slightly off 2 keeps the lattices of the octaves from lining up, which would
        // show as a grid.
        x *= 2.03;
        y *= 2.03;
    }
    // The five amplitudes add up to 1.9375; dividing by that sum keeps the result within 0 and 1.
    return sum / weight;
}

// Writes 32-bit pixels directly, so `area` must lie inside the image and no painter should be at
// work on it.
void drawPhoto(QImage& img, const QRect& area) {
    std::uint32_t grain = 26;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double v = double(y - area.top()) / area.height();
        for (int x = area.left(); x <= area.right(); ++x) {
            const double u = double(x - area.left()) / area.width();
            grain = grain * 1664525u + 1013904223u;
            const int n = int(grain >> 29) - 4;
            const double hills = landscapeNoise(u * 6, v * 4);
            // Lies between 0.375 and 0.525 of the height. As the noise is sampled at every pixel
            // rather than per column, the border between sky and ground comes out uneven.
            const double horizon = 0.45 + 0.15 * (hills - 0.5);
            int r = 0, g = 0, b = 0;
            if (v < horizon) { // sky: blue to pale, with clouds
                // Noise up to 0.55 is clear sky and from 0.8 on full cloud; 0.65 gives 0.4. The
                // offsets 40 here and 7 for the ground sample other parts of the noise, so clouds,
                // ground and horizon do not share their shapes.
                const double cloud =
                    std::clamp((landscapeNoise(u * 9 + 40, v * 14) - 0.55) * 4, 0.0, 1.0);
                r = int(90 + 120 * v + 100 * cloud);
                g = int(140 + 90 * v + 80 * cloud);
                b = int(220 + 30 * cloud);
            } else { // fields and woods
                const double ground = landscapeNoise(u * 14 + 7, v * 10);
                r = int(60 + 90 * ground);
                g = int(90 + 80 * ground * (1 - v));
                b = int(30 + 40 * ground);
            }
            // The clamp matters: at v = 0.4 under full cloud green is already 140 + 36 + 80 = 256,
            // and qRgb keeps only the low eight bits, which would turn it to 0.
            row[x] = qRgb(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255),
                          std::clamp(b + n, 0, 255));
        }
    }
}

// One window: a title bar and `content` rendered below it at `scale`.
void drawWindow(QPainter& p, QWidget& content, const QRect& frame, const QString& title,
                double scale) {
    const int bar = int(30 * scale);
    QLinearGradient barShade(frame.topLeft(), frame.topLeft() + QPoint(0, bar));
    barShade.setColorAt(0, QColor(72, 78, 86));
    barShade.setColorAt(1, QColor(49, 54, 59));
    p.fillRect(frame.x(), frame.y(), frame.width(), bar, barShade);
    p.setPen(QColor(239, 240, 241));
    QFont font("DejaVu Sans");
    font.setPixelSize(int(13 * scale));
    p.setFont(font);
    p.drawText(QRect(frame.x(), frame.y(), frame.width(), bar), Qt::AlignCenter, title);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(frame.right() - (18 + 26 * i) * scale, frame.y() + bar / 2.0),
                      7 * scale, 7 * scale);
    // `frame` and `bar` are in device pixels, widgets in logical ones. A frame of 1800x1400 at
    // scale 2 has a bar of 60 and gives the widget 900x670.
    const QSize logical(int(frame.width() / scale), int((frame.height() - bar) / scale));
    content.resize(logical);
    // The widget is never shown, so its layout is made to place the children for the new size
    // here.
    if (content.layout())
        content.layout()->activate();
    QImage picture(frame.width(), frame.height() - bar, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(content.palette().window().color());
    content.render(&picture);
    p.drawImage(frame.topLeft() + QPoint(0, bar), picture);
    p.setPen(QColor(30, 30, 30));
    // With a one-pixel pen drawRect reaches one pixel beyond the width and height it is given,
    // hence the -1.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
}

} // namespace

gfx::Bitmap desktopScreenshot(int width, int height) {
    gfx::Bitmap bitmap(width, height, gfx::PixelDepth::Bits32);
    QImage& img = bitmap.image();
    // Window frames follow `s`, while text and controls follow `scale`. At width 2560 s is 1.33
    // but scale stays 1, so windows take the same share of the screen and hold more content.
    const double scale = width >= 3840 ? 2.0 : 1.0;
    const double s = width / 1920.0; // where things lie, as a share of the screen
    // Style and font are set for the whole application and stay so after the call; they come
    // before the widgets so that these are laid out with them.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont appFont("DejaVu Sans");
    appFont.setPixelSize(13);
    QApplication::setFont(appFont);

    {
        // This painter lives only in the block, so it has let go of the image before drawPhoto
        // writes to it.
        QPainter p(&img);
        QLinearGradient wallpaper(0, 0, width, height);
        wallpaper.setColorAt(0, QColor(29, 43, 60));
        wallpaper.setColorAt(0.6, QColor(61, 174, 233));
        wallpaper.setColorAt(1, QColor(200, 225, 240));
        p.fillRect(img.rect(), wallpaper);
    }
    // The picture viewer's photograph, then the windows over it.
    const QRect viewer(int(1010 * s), int(80 * s), int(860 * s), int(640 * s));
    drawPhoto(img, viewer.adjusted(0, int(30 * scale), 0, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(viewer.x(), viewer.y(), viewer.width(), int(30 * scale), QColor(49, 54, 59));

    // An editor full of text.
    QWidget editor;
    auto* editorLayout = new QVBoxLayout(&editor);
    // Adding a widget to a layout installed on `editor` makes it a child of `editor`, which
    // deletes it; the file list and dialog work the same way.
    auto* text = new QPlainTextEdit;
    QString prose;
    const QStringList lines = {
        "Bildfang schneidet einen Bereich aus dem Bildschirm aus und zeigt ihn im Betrachter.",
        "Im Betrachter lassen sich Rechtecke, Ellipsen und Linien einzeichnen;",
        "Helligkeit, Intensität und Gamma werden als Vorschau gezeigt.",
        "int main(int argc, char** argv) { return QApplication(argc, argv).exec(); }",
        "Gespeichert wird als PNG, JPEG oder BMP, hochgeladen über HTTPS.",
        "Die Tastenkürzel: Strg+C kopiert, Strg+B bearbeitet, Strg+N schneidet neu aus."};
    for (int i = 0; i < 60; ++i)
        prose += QStringLiteral("%1  %2\n").arg(i + 1, 3).arg(lines[i % lines.size()]);
    text->setPlainText(prose);
    editorLayout->addWidget(text);
    drawWindow(p, editor, QRect(int(40 * s), int(60 * s), int(900 * s), int(700 * s)),
               "bericht.txt – Texteditor", scale);

    // A file list.
    QWidget files;
    auto* filesLayout = new QVBoxLayout(&files);
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({"Name", "Größe", "Geändert"});
    // The values vary but repeat in each run: i = 13 gives Bildschirmfoto_014.png, 300 + 1781 %
    // 900 = 1181 KiB and 11:31.
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(tree,
                            {QStringLiteral("Bildschirmfoto_%1.png").arg(i + 1, 3, 10, QChar('0')),
                             QStringLiteral("%1 KiB").arg(300 + (i * 137) % 900),
                             QStringLiteral("17.12.2026 %1:%2")
                                 .arg(8 + i % 10)
                                 .arg(i * 7 % 60, 2, 10, QChar('0'))});
    tree->setAlternatingRowColors(true);
    filesLayout->addWidget(tree);
    drawWindow(p, files, QRect(int(620 * s), int(470 * s), int(700 * s), int(520 * s)),
               "Bilder – Dateien", scale);

    // A settings dialog.
    QWidget dialog;
    auto* form = new QFormLayout(&dialog);
    form->addRow("Speicherort:", new QLineEdit("/home/anna/Bilder/Bildschirmfotos"));
    form->addRow("Dateiname:", new QLineEdit("Bildschirmfoto_%Datum%"));
    auto* type = new QComboBox;
    type->addItems({"PNG", "JPEG", "BMP"});
    form->addRow("Typ:", type);
    for (const char* option : {"Zeitstempel einblenden", "Nach dem Speichern hochladen",
                               "Link in den Browser", "Mauszeiger mit aufnehmen"}) {
        auto* box = new QCheckBox(QString::fromUtf8(option));
        // An arbitrary but fixed choice by byte length: 22, 28 and 24 are checked, 19 ("Link in
        // den Browser") is not.
        box->setChecked(std::strlen(option) % 2 == 0);
        form->addRow(box);
    }
    form->addRow(new QSlider(Qt::Horizontal));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton("OK"));
    buttons->addWidget(new QPushButton("Abbrechen"));
    form->addRow(buttons);
    drawWindow(p, dialog, QRect(int(1380 * s), int(560 * s), int(480 * s), int(400 * s)),
               "Optionen", scale);

    // The panel along the bottom.
    const int panel = int(44 * scale);
    p.fillRect(0, height - panel, width, panel, QColor(35, 38, 41));
    QFont font("DejaVu Sans");
    font.setPixelSize(int(13 * scale));
    p.setFont(font);
    const QStringList tasks = {"Texteditor", "Dateien", "Optionen", "Bildbetrachter"};
    for (int i = 0; i < tasks.size(); ++i) {
        // Buttons are sized by `scale`, not `s`: 160 wide with a gap of 10, so at scale 1 the
        // third starts at x = 400.
        const QRect task(int((60 + 170 * i) * scale), height - panel + int(6 * scale),
                         int(160 * scale), panel - int(12 * scale));
        p.fillRect(task, QColor(i == 0 ? 61 : 49, i == 0 ? 174 : 54, i == 0 ? 233 : 59));
        p.setPen(QColor(239, 240, 241));
        p.drawText(task, Qt::AlignCenter, tasks[i]);
    }
    p.drawText(QRect(width - int(120 * scale), height - panel, int(110 * scale), panel),
               Qt::AlignCenter, "07:40");
    // Ended by hand because the return value is formed before local destructors run; the painter
    // must not still be active on the image then.
    p.end();
    return bitmap;
}
