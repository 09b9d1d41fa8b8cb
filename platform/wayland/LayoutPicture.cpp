/*
 * Produces one bitmap of the desktop together with the scale that leads from logical to bitmap
 * pixels. layOut starts from a finished picture and takes the scale from its width; layOutOutputs
 * finds the highest scale among the outputs and paints each at its place. Without a usable picture
 * or layout, both return an empty bitmap at scale 1.
 */
#include "platform/wayland/LayoutPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

LayoutPicture layOut(const QImage& picture, const QRect& layout) {
    LayoutPicture out;
    if (picture.isNull() || layout.isEmpty())
        return out;
    out.scale = static_cast<double>(picture.width()) / layout.width();
    // A picture 5760×2158 for a layout of 2880×1080 has scale 2 and is stretched to a height of
    // 2160.
    const int height = static_cast<int>(std::lround(layout.height() * out.scale));
    QImage fitted = picture.height() == height
                        ? picture
                        : picture.scaled(picture.width(), height, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    out.bitmap = gfx::Bitmap::fromImage(fitted.convertToFormat(QImage::Format_RGB32));
    return out;
}

LayoutPicture layOutOutputs(std::vector<OutputPicture> outputs, const QRect& layout) {
    LayoutPicture out;
    double scale = 0;
    for (const OutputPicture& o : outputs)
        if (!o.image.isNull() && !o.logical.isEmpty())
            scale = std::max(scale, static_cast<double>(o.image.width()) / o.logical.width());
    if (scale <= 0 || layout.isEmpty())
        return out;
    out.scale = scale;
    // Edges are rounded, not sizes, so that neighbours meet without gap or overlap. At scale 1.5,
    // an output 1367 wide ends at 2050.5, rounded to 2051, and the next one starts at that same
    // 2051. Shifting by the layout's corner brings outputs at negative positions onto the picture.
    const auto onPicture = [&](const QRect& logical) {
        const QRect r = logical.translated(-layout.topLeft());
        const int left = static_cast<int>(std::lround(r.x() * scale));
        const int top = static_cast<int>(std::lround(r.y() * scale));
        return QRect(left, top, static_cast<int>(std::lround((r.x() + r.width()) * scale)) - left,
                     static_cast<int>(std::lround((r.y() + r.height()) * scale)) - top);
    };
    const QRect whole = onPicture(layout);
    if (outputs.size() == 1 && onPicture(outputs.front().logical) == whole &&
        outputs.front().image.size() == whole.size()) {
        out.bitmap = gfx::Bitmap::fromImage(outputs.front().image);
        return out;
    }
    QImage picture(whole.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Pixels replace what lies below instead of being blended with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (OutputPicture& o : outputs) {
        if (o.image.isNull() || o.logical.isEmpty())
            continue;
        // An image 1920 wide on a target of 3840 gives blocks of two; on 2880 the remainder is
        // 960, so it is smoothed.
        const QRect target = onPicture(o.logical);
        // A whole ratio enlarges each pixel to a block of its own colour;
        // any other is smoothed, as no block size fits.
        const bool blocks =
            target.width() % o.image.width() == 0 && target.height() % o.image.height() == 0;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !blocks);
        painter.drawImage(target, o.image);
        // Drops each picture once it is drawn, so that they are not all held until the end beside
        // the large one.
        o.image = QImage();
    }
    painter.end();
    out.bitmap = gfx::Bitmap::fromImage(picture);
    return out;
}

} // namespace platform
