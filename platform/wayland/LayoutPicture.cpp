#include "platform/wayland/LayoutPicture.h"

#include <cmath>

namespace platform {

LayoutPicture layOut(const QImage& picture, const QRect& layout) {
    LayoutPicture out;
    if (picture.isNull() || layout.isEmpty())
        return out;
    out.scale = static_cast<double>(picture.width()) / layout.width();
    const int height = static_cast<int>(std::lround(layout.height() * out.scale));
    QImage fitted = picture.height() == height
                        ? picture
                        : picture.scaled(picture.width(), height, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    out.bitmap = gfx::Bitmap::fromImage(fitted.convertToFormat(QImage::Format_RGB32));
    return out;
}

} // namespace platform
