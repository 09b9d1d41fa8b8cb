#pragma once
// Test pictures whose every pixel the tests can predict.
#include "gfx/Bitmap.h"

// Neighbouring pixels differ in every channel, so swapped channels, shifted
// rows or a lost padding byte all show. At 8 bits: seven palette colours.
gfx::Bitmap pattern(int width, int height, gfx::PixelDepth depth);

// Pseudo-random pixels that no encoder can squeeze much: big files from
// small pictures, and several IDAT chunks.
gfx::Bitmap noise(int width, int height);

// Flat 16×16 squares in strong colours: JPEG keeps them close to exact,
// since every 4:2:0 block holds one colour.
gfx::Bitmap squares(int width, int height, gfx::PixelDepth depth);

// The rgb of a pixel, whatever the picture's format.
QRgb rgbAt(const QImage& image, int x, int y);
