/*
 * Checks that a bitmap's depth decides its image format, that 8-bit pixels go through the palette,
 * and that resizing and copying keep the pixels that still fit.
 */
#include "gfx/Bitmap.h"

#include <gtest/gtest.h>

using namespace gfx;

TEST(Bitmap, KnowsItsDepth) {
    struct Case {
        PixelDepth depth;
        QImage::Format format;
    } cases[] = {{PixelDepth::Bits32, QImage::Format_RGB32},
                 {PixelDepth::Bits24, QImage::Format_RGB888},
                 {PixelDepth::Bits8, QImage::Format_Indexed8}};
    for (const Case& c : cases) {
        Bitmap b(5, 3, c.depth);
        EXPECT_EQ(b.depth(), c.depth);
        EXPECT_EQ(b.image().format(), c.format);
        EXPECT_EQ(b.pixel(4, 2), clWhite);
    }
    EXPECT_EQ(Bitmap::fromImage(QImage(2, 2, QImage::Format_ARGB32)).depth(), PixelDepth::Bits32);
    EXPECT_EQ(Bitmap::fromImage(QImage(2, 2, QImage::Format_RGB888)).depth(), PixelDepth::Bits24);
}

TEST(Bitmap, EightBitPixelsGoThroughThePalette) {
    Bitmap b(4, 4, PixelDepth::Bits8);
    b.setPalette({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Blue is the third palette entry, so index 2 must be stored while pixel() still answers with
    // the colour.
    b.setPixel(1, 1, clBlue);
    EXPECT_EQ(b.image().pixelIndex(1, 1), 2);
    EXPECT_EQ(b.pixel(1, 1), clBlue);
}

TEST(Bitmap, SetSizeKeepsTheTopLeftPart) {
    Bitmap b(4, 4);
    b.setPixel(1, 1, clRed);
    // Wider but lower: (1, 1) lies in both sizes and survives, while column 9 is new and must be
    // white.
    b.setSize(10, 2);
    EXPECT_EQ(b.width(), 10);
    EXPECT_EQ(b.pixel(1, 1), clRed);
    EXPECT_EQ(b.pixel(9, 0), clWhite);
}

TEST(Bitmap, CopyClipsToThePicture) {
    Bitmap b(10, 10, PixelDepth::Bits24);
    b.setPixel(9, 9, clRed);
    // Columns and rows 8 to 12 are asked for, but the picture ends at 9, so two are left and (9,
    // 9) becomes (1, 1).
    Bitmap part = b.copy(QRect(8, 8, 5, 5));
    EXPECT_EQ(part.width(), 2);
    EXPECT_EQ(part.depth(), PixelDepth::Bits24);
    EXPECT_EQ(part.pixel(1, 1), clRed);
}
