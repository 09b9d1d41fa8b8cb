#include "save/ImageWriter.h"

#include "save/ImageWriterEncoders.h"

namespace {

using Encoder = void (*)(const QImage&, PictureTarget&);

// The encoders read rows straight from memory in these three layouts; a
// picture that came in any other way is brought to 32 bits once.
void encodeInto(const gfx::Bitmap& image, Encoder encode, PictureTarget& target) {
    const QImage& pixels = image.image();
    const QImage::Format held = pixels.format();
    const bool direct = held == QImage::Format_RGB32 || held == QImage::Format_RGB888 ||
                        held == QImage::Format_Indexed8;
    encode(direct ? pixels : pixels.convertToFormat(QImage::Format_RGB32), target);
    target.commit();
}

void save(const gfx::Bitmap& image, const QString& path, const char* format, Encoder encode) {
    // PNG and JPEG cannot hold an empty picture, and a 0×0 BMP is one that
    // hardly any reader opens; refuse before anything touches the folder.
    if (image.isEmpty())
        throwSaveError(format, path, QStringLiteral("das Bild ist leer"));
    PictureTarget target(path, format);
    encodeInto(image, encode, target);
}

} // namespace

void writeBmp(const gfx::Bitmap& image, const QString& path) {
    save(image, path, "BMP", encodeBmp);
}

void writePng(const gfx::Bitmap& image, const QString& path) {
    save(image, path, "PNG", encodePng);
}

void writePngToStream(const gfx::Bitmap& image, int fd, const QString& name) {
    if (image.isEmpty())
        throwSaveError("PNG", name, QStringLiteral("das Bild ist leer"));
    PictureTarget target(fd, name, "PNG");
    encodeInto(image, encodePng, target);
}

void writeJpeg(const gfx::Bitmap& image, const QString& path) {
    save(image, path, "JPEG", encodeJpg);
}
