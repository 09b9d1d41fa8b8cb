/*
 * Keeps a QImage and a pixel depth in step, so that the image's format is the one formatFor()
 * gives for the depth. Construction, adoption, resizing and depth changes each set both together;
 * an empty bitmap has no pixels and merely remembers its depth. At 8 bits the pixels are palette
 * indexes, which is why resizing and pixel writing treat that depth separately.
 */
#include "gfx/Bitmap.h"

#include <QPainter>

namespace gfx {

QImage::Format Bitmap::formatFor(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits8:
        return QImage::Format_Indexed8;
    case PixelDepth::Bits24:
        return QImage::Format_RGB888;
    case PixelDepth::Bits32:
        break;
    }
    return QImage::Format_RGB32;
}

Bitmap::Bitmap(int width, int height, PixelDepth depth)
    : image_(width, height, formatFor(depth)), depth_(depth) {
    if (depth == PixelDepth::Bits8) {
        image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Index 1 is the white entry of the table set just above.
        image_.fill(1);
    } else {
        image_.fill(Qt::white);
    }
}

Bitmap Bitmap::fromImage(const QImage& image) {
    Bitmap result;
    switch (image.format()) {
    case QImage::Format_Indexed8:
        result.depth_ = PixelDepth::Bits8;
        result.image_ = image;
        break;
    case QImage::Format_RGB888:
        result.depth_ = PixelDepth::Bits24;
        result.image_ = image;
        break;
    case QImage::Format_RGB32:
        result.image_ = image;
        break;
    default:
        // Formats other than the three kept here become 32 bits, matching the depth a default
        // Bitmap starts with.
        result.image_ = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    return result;
}

void Bitmap::setSize(int width, int height) {
    if (width == this->width() && height == this->height())
        return;
    Bitmap fresh(width, height, depth_);
    if (depth_ == PixelDepth::Bits8) {
        // The copied bytes are indexes, so they keep their colours only with the old palette.
        fresh.image_.setColorTable(image_.colorTable());
        fresh.image_.fill(0);
    }
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    // Ten pixels at 24 bits are 30 bytes, though QImage pads the row to 32. Copying row by row
    // leaves the padding out.
    const int bytes = w * bitsPerPixel() / 8;
    for (int y = 0; y < h; ++y)
        std::memcpy(fresh.image_.scanLine(y), image_.constScanLine(y), bytes);
    fresh.transparent_ = transparent_;
    *this = std::move(fresh);
}

void Bitmap::setDepth(PixelDepth depth) {
    // An empty bitmap has nothing to convert; a later setSize() creates its pixels in the depth
    // noted here.
    if (depth == depth_ || image_.isNull()) {
        depth_ = depth;
        return;
    }
    image_ = depth == PixelDepth::Bits8
                 ? image_.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                 : image_.convertToFormat(formatFor(depth));
    depth_ = depth;
}

// Gives the colour, not the index, at 8 bits too. The point must lie inside the picture.
ColorValue Bitmap::pixel(int x, int y) const {
    return fromQColor(QColor(image_.pixel(x, y)));
}

void Bitmap::setPixel(int x, int y, ColorValue color) {
    const QColor c = toQColor(color);
    if (depth_ == PixelDepth::Bits8) {
        const QVector<QRgb> table = image_.colorTable();
        // The whole value is compared, alpha included, so palette entries must be opaque to match.
        // With duplicates the first entry wins; a colour not in the palette leaves the pixel
        // unchanged.
        const auto found = std::find(table.begin(), table.end(), c.rgb());
        if (found != table.end())
            image_.setPixel(x, y, static_cast<uint>(found - table.begin()));
        return;
    }
    image_.setPixel(x, y, c.rgb());
}

// The pixel indexes stay as they are, so existing pixels take on the new colours.
void Bitmap::setPalette(const QVector<QRgb>& colors) {
    image_.setColorTable(colors);
}

// Read afresh on each call, so painting over the bottom-left pixel changes the transparent colour.
ColorValue Bitmap::transparentColor() const {
    return image_.isNull() ? clNone : pixel(0, height() - 1);
}

Bitmap Bitmap::copy(const QRect& rect) const {
    Bitmap result;
    result.depth_ = depth_;
    // QImage::copy() would pad parts outside the picture. Clipped, a 5 x 5 rectangle at (8, 8) of
    // a 10 x 10 picture gives 2 x 2.
    result.image_ = image_.copy(rect.intersected(image_.rect()));
    return result;
}

} // namespace gfx
