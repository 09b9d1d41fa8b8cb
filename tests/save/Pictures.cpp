/*
 * Builds bitmaps from formulas of x and y or from a fixed seed, so a test can make the same
 * picture again. The picture makers hand paint a colour function and an index function; paint
 * calls just the one that suits the depth, and rgbAt reads pixels back for comparison.
 */
#include "Pictures.h"

#include <cstdint>
#include <functional>

using gfx::Bitmap;
using gfx::PixelDepth;

namespace {

const QVector<QRgb> sevenColours = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(200, 30, 40),
                                    qRgb(20, 180, 60), qRgb(30, 40, 220),   qRgb(250, 220, 10),
                                    qRgb(90, 10, 160)};

// `colour` paints 24- and 32-bit pictures, `index` picks from the seven
// palette colours at 8 bits.
Bitmap paint(int width, int height, PixelDepth depth, const std::function<QRgb(int, int)>& colour,
             const std::function<int(int, int)>& index) {
    Bitmap b(width, height, depth);
    QImage& img = b.image();
    if (depth == PixelDepth::Bits8)
        img.setColorTable(sevenColours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (depth == PixelDepth::Bits8)
                img.scanLine(y)[x] = static_cast<uchar>(index(x, y) % 7);
            else
                img.setPixel(x, y, colour(x, y));
        }
    return b;
}

} // namespace

Bitmap pattern(int width, int height, PixelDepth depth) {
    return paint(
        width, height, depth,
        [](int x, int y) {
            // Pixel (0, 0) is (0, 60, 130) and one step right gives (37, 65, 231); values wrap at
            // 256.
            return qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71 + 60) & 0xFF,
                        (x * 101 + y * 3 + 130) & 0xFF);
        },
        [](int x, int y) { return x + 3 * y; });
}

Bitmap noise(int width, int height) {
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 24);
    };
    return paint(
        width, height, PixelDepth::Bits32, [&](int, int) { return qRgb(next(), next(), next()); },
        [](int, int) { return 0; });
}

Bitmap squares(int width, int height, PixelDepth depth) {
    // Pixel (20, 40) lies in square 1 + 3 * 2 = 7, which wraps to colour 0. The number grows by 1
    // across and 3 down, so touching squares never share a colour.
    auto square = [](int x, int y) { return x / 16 + 3 * (y / 16); };
    return paint(
        width, height, depth, [&](int x, int y) { return sevenColours[square(x, y) % 7]; }, square);
}

QRgb rgbAt(const QImage& image, int x, int y) {
    // Dropping alpha lets a picture read back from a file equal the one written.
    return image.pixel(x, y) & 0xFFFFFF;
}
