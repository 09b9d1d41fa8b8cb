#include "save/ImageWriterEncoders.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <vector>

namespace {

// Everything libpng's callbacks reach. Plain data only: libpng leaves by
// longjmp, which must not skip a destructor.
struct PngJob {
    PictureTarget* target;
    char message[200];
};

void onError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings would only go to stderr; the result is checked by the error path.
void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, size_t size) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (!job->target->write(data, size))
        png_error(png, "write failed");
}

void onFlush(png_structp) {}

void describe(png_structp png, png_infop info, const QImage& image, const png_color* palette,
              int paletteSize) {
    const bool indexed = image.format() == QImage::Format_Indexed8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (indexed)
        png_set_PLTE(png, info, palette, paletteSize);
    png_set_compression_level(png, 7);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // libpng closes an IDAT chunk each time its output buffer is full.
    png_set_compression_buffer_size(png, 65535);
}

// The rows go to libpng straight from the picture's memory; for 32 bits it
// drops the unused fourth byte and reorders the colours itself.
void readRowsAsTheyLie(png_structp png, const QImage& image) {
    if (image.format() != QImage::Format_RGB32)
        return;
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
}

// False with job.message set when libpng gave up. The write struct is
// released on both paths.
bool encode(const QImage& image, PngJob& job, const png_color* palette, int paletteSize) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
    if (!png) {
        std::snprintf(job.message, sizeof job.message, "libpng cannot start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job.message, sizeof job.message, "libpng cannot start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &job, onWrite, onFlush);
    describe(png, info, image, palette, paletteSize);
    png_write_info(png, info);
    readRowsAsTheyLie(png, image);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void encodePng(const QImage& image, PictureTarget& target) {
    std::vector<png_color> palette;
    if (image.format() == QImage::Format_Indexed8)
        for (const QRgb c : paletteCoveringEveryIndex(image))
            palette.push_back({static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                               static_cast<png_byte>(qBlue(c))});
    PngJob job{&target, {}};
    if (!encode(image, job, palette.data(), static_cast<int>(palette.size())))
        target.fail(QString::fromUtf8(job.message));
}
