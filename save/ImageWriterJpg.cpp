#include "save/ImageWriterEncoders.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr int quality = 90;
constexpr std::size_t bufferSize = 64 * 1024;

// Everything libjpeg's callbacks reach. Plain data only: libjpeg leaves by
// longjmp, which must not skip a destructor.
struct JpegJob {
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    PictureTarget* target;
    JOCTET* buffer;
    char message[JMSG_LENGTH_MAX];
};

JpegJob& jobOf(j_common_ptr cinfo) {
    return *static_cast<JpegJob*>(cinfo->client_data);
}

void onError(j_common_ptr cinfo) {
    JpegJob& job = jobOf(cinfo);
    (*cinfo->err->format_message)(cinfo, job.message);
    std::longjmp(job.jump, 1);
}

// libjpeg would print warnings to stderr; none of them spoils the file.
void onMessage(j_common_ptr) {}

void onStart(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    job.destination.next_output_byte = job.buffer;
    job.destination.free_in_buffer = bufferSize;
}

boolean onBufferFull(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (!job.target->write(job.buffer, bufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    onStart(cinfo);
    return TRUE;
}

void onEnd(j_compress_ptr cinfo) {
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (!job.target->write(job.buffer, bufferSize - job.destination.free_in_buffer))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// libjpeg-turbo reads 32-bit rows as they lie in memory; 24-bit rows are
// already rgb. An 8-bit row goes through its palette into `rgb`.
J_COLOR_SPACE colourSpaceOf(const QImage& image, int& components) {
    if (image.format() == QImage::Format_RGB32) {
        components = 4;
        return std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    components = 3;
    return JCS_RGB;
}

JSAMPROW rowOf(const QImage& image, int y, const QRgb* palette, JSAMPLE* rgb) {
    const uchar* row = image.constScanLine(y);
    if (image.format() != QImage::Format_Indexed8)
        return const_cast<JSAMPROW>(row); // libjpeg only reads its input rows
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = palette[row[x]];
        rgb[3 * x] = static_cast<JSAMPLE>(qRed(c));
        rgb[3 * x + 1] = static_cast<JSAMPLE>(qGreen(c));
        rgb[3 * x + 2] = static_cast<JSAMPLE>(qBlue(c));
    }
    return rgb;
}

// False with job.message set when libjpeg gave up. The compressor is
// released on both paths.
bool encode(const QImage& image, JpegJob& job, const QRgb* palette, JSAMPLE* rgb) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = onError;
    job.errors.output_message = onMessage;
    cinfo.client_data = &job;
    if (setjmp(job.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    job.destination.init_destination = onStart;
    job.destination.empty_output_buffer = onBufferFull;
    job.destination.term_destination = onEnd;
    cinfo.dest = &job.destination;

    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.in_color_space = colourSpaceOf(image, cinfo.input_components);
    jpeg_set_defaults(&cinfo); // baseline, YCbCr, no progressive scans
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rowOf(image, static_cast<int>(cinfo.next_scanline), palette, rgb);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

void encodeJpg(const QImage& image, PictureTarget& target) {
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const QVector<QRgb> palette = indexed ? paletteCoveringEveryIndex(image) : QVector<QRgb>();
    std::vector<JSAMPLE> rgb(indexed ? 3 * static_cast<std::size_t>(image.width()) : 0);
    std::vector<JOCTET> buffer(bufferSize);
    auto job = std::make_unique<JpegJob>();
    job->target = &target;
    job->buffer = buffer.data();
    if (!encode(image, *job, palette.constData(), rgb.data()))
        target.fail(QString::fromUtf8(job->message));
}
