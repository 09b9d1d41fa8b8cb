#include "platform/wayland/OutputPicture.h"

#include <QTransform>

#include <wayland-client-protocol.h>

namespace platform {

std::optional<QImage::Format> imageFormatForShm(std::uint32_t shmFormat) {
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_RGB32;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
        return QImage::Format_RGBX8888;
    case WL_SHM_FORMAT_XRGB2101010:
    case WL_SHM_FORMAT_ARGB2101010:
        return QImage::Format_RGB30;
    case WL_SHM_FORMAT_XBGR2101010:
    case WL_SHM_FORMAT_ABGR2101010:
        return QImage::Format_BGR30;
    case WL_SHM_FORMAT_RGB565:
        return QImage::Format_RGB16;
    case WL_SHM_FORMAT_BGR888: // bytes R, G, B
        return QImage::Format_RGB888;
    case WL_SHM_FORMAT_RGB888: // bytes B, G, R
        return QImage::Format_BGR888;
    default:
        return std::nullopt;
    }
}

QImage opaqueRgb32(QImage frame) {
    if (frame.format() != QImage::Format_RGB32)
        frame = frame.convertToFormat(QImage::Format_RGB32);
    // bits() on a picture we alone hold writes in place, also into memory
    // the picture was made over.
    uchar* bits = frame.bits();
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * frame.bytesPerLine());
        for (int x = 0; x < frame.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return frame;
}

QImage upright(const QImage& frame, std::int32_t transform, bool yInverted) {
    QImage out = yInverted ? frame.mirrored(false, true) : frame;
    // The compositor turned the picture counter-clockwise by the transform's
    // angle, after a flip around the vertical axis for the flipped ones:
    // turned back clockwise, then flipped back.
    const int quarterTurns = transform & 3;
    if (quarterTurns != 0)
        out = out.transformed(QTransform().rotate(90.0 * quarterTurns));
    if (transform & WL_OUTPUT_TRANSFORM_FLIPPED)
        out = out.mirrored(true, false);
    return out;
}

} // namespace platform
