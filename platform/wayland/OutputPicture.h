#pragma once
// One output's pixels as the compositor hands them over in shared memory,
// turned into an upright, opaque 32-bit picture of what the output shows.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

namespace platform {

struct OutputPicture {
    QImage image;  // the output's own pixels, upright, Format_RGB32
    QRect logical; // where the output lies in the layout, logical pixels
};

// The QImage format that reads a wl_shm buffer of `shmFormat` as it lies in
// memory (little-endian packing); alpha is dropped, since a screen's pixels
// are opaque whatever the buffer says. None for formats we cannot read.
std::optional<QImage::Format> imageFormatForShm(std::uint32_t shmFormat);

// `frame` in Format_RGB32 with every pixel's top byte 0xFF, which the
// compositor leaves undefined in X formats. Converted in place where the
// format allows it.
QImage opaqueRgb32(QImage frame);

// What the output shows from what it scanned out: `yInverted` rows stored
// bottom up, then the output's wl_output transform undone.
QImage upright(const QImage& frame, std::int32_t transform, bool yInverted);

} // namespace platform
