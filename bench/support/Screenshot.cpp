#include "support/Screenshot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

gfx::Bitmap screenshot(int width, int height) {
    gfx::Bitmap bitmap(width, height, gfx::PixelDepth::Bits32);
    QImage& img = bitmap.image();
    QPainter p(&img);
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
    p.setClipRect(page.adjusted(int(20 * s), 0, -int(20 * s), 0));
    for (int y = int(90 * s), line = 0; y < height - int(40 * s); y += int(22 * s), ++line)
        p.drawText(int(300 * s), y, words.mid(line % 40) + words);
    p.setClipping(false);
    for (int y = int(80 * s), line = 0; y < height; y += int(30 * s), ++line)
        p.drawText(int(20 * s), y, QStringLiteral("Eintrag %1").arg(line));
    for (int i = 0; i < 6; ++i)
        p.fillRect(int((1220 + 110 * (i % 3)) * s), int((80 + 50 * (i / 3)) * s), int(96 * s),
                   int(36 * s), QColor::fromHsv(i * 60, 160, 210));
    p.end();

    const QRect photo(int(1220 * s), int(200 * s), int(660 * s), int(820 * s));
    std::uint32_t grain = 7;
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int n = int(grain >> 28) - 8;
            const double u = double(x - photo.left()) / photo.width();
            const double v = double(y - photo.top()) / photo.height();
            const double sky = 0.5 + 0.5 * std::sin(6 * u + 3 * v) * std::cos(4 * v);
            row[x] = qRgb(std::clamp(int(60 + 150 * v + 30 * sky) + n, 0, 255),
                          std::clamp(int(90 + 100 * sky) + n, 0, 255),
                          std::clamp(int(200 - 120 * v + 20 * u) + n, 0, 255));
        }
    }
    return bitmap;
}

