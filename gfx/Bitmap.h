#pragma once
// A picture that knows its pixel depth: 32 bits for screen copies and
// previews, 24 bits, or 8 bits with a palette. The pixels live in a QImage
// (Format_RGB32, Format_RGB888 or Format_Indexed8).
#include "gfx/Color.h"

#include <QImage>
#include <QVector>

namespace gfx {

enum class PixelDepth { Bits8 = 8, Bits24 = 24, Bits32 = 32 };

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, PixelDepth depth = PixelDepth::Bits32);
    // Adopts an image, converting it to the nearest depth this class keeps.
    static Bitmap fromImage(const QImage& image);
    static QImage::Format formatFor(PixelDepth depth);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool isEmpty() const { return image_.isNull(); }
    PixelDepth depth() const { return depth_; }
    int bitsPerPixel() const { return static_cast<int>(depth_); }

    // New size; the part of the old picture that still fits stays at the top left,
    // the rest is white.
    void setSize(int width, int height);
    void setDepth(PixelDepth depth);

    ColorValue pixel(int x, int y) const;
    void setPixel(int x, int y, ColorValue color);

    // An 8-bit bitmap's colours, index by index, as RGB values.
    QVector<QRgb> palette() const { return image_.colorTable(); }
    void setPalette(const QVector<QRgb>& colors);

    // Drawn with the automatic transparent colour: the bottom-left pixel's.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on) { transparent_ = on; }
    ColorValue transparentColor() const;

    // A copy of the rectangle (clipped to the picture), same depth.
    Bitmap copy(const QRect& rect) const;

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    bool operator==(const Bitmap& other) const {
        return depth_ == other.depth_ && image_ == other.image_;
    }

private:
    QImage image_;
    PixelDepth depth_ = PixelDepth::Bits32;
    bool transparent_ = false;
};

} // namespace gfx
