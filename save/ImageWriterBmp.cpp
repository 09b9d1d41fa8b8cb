/*
 * Writes a picture as an uncompressed BMP: the sizes are worked out first, then both headers and
 * the palette go out in one write, then the rows one by one from the bottom. A single row buffer
 * serves the whole picture, refilled by bmpRow for each row.
 */
#include "save/ImageWriterEncoders.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;

class LittleEndian {
public:
    void u16(std::uint32_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    const std::vector<uchar>& bytes() const { return bytes_; }

private:
    // Lowest byte first, whatever the machine's own order: 0x0436 as four bytes becomes 36 04 00
    // 00.
    void put(std::uint32_t v, int count) {
        for (int i = 0; i < count; ++i)
            bytes_.push_back(static_cast<uchar>(v >> (8 * i)));
    }
    std::vector<uchar> bytes_;
};

// Turns one picture row into the bytes a BMP row holds: blue, green, red
// (and the unused fourth byte at 32 bits), then zeros up to the stride.
void bmpRow(const QImage& image, int y, std::vector<uchar>& out) {
    const int w = image.width();
    const uchar* row = image.constScanLine(y);
    switch (image.format()) {
    // Qt holds this layout as red, green, blue, so the outer two bytes change places.
    case QImage::Format_RGB888:
        for (int x = 0; x < w; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
        break;
    case QImage::Format_RGB32:
        // On little-endian machines 0xffRRGGBB already lies in memory as
        // B, G, R, 0xff, the BMP order.
        if constexpr (std::endian::native == std::endian::little) {
            std::copy(row, row + 4 * w, out.begin());
        } else {
            const auto* px = reinterpret_cast<const QRgb*>(row);
            for (int x = 0; x < w; ++x) {
                out[4 * x] = static_cast<uchar>(qBlue(px[x]));
                out[4 * x + 1] = static_cast<uchar>(qGreen(px[x]));
                out[4 * x + 2] = static_cast<uchar>(qRed(px[x]));
                out[4 * x + 3] = static_cast<uchar>(qAlpha(px[x]));
            }
        }
        break;
    // encodeInto converts every layout but these three, so what is left here has one index byte
    // per pixel.
    default: // Indexed8
        std::copy(row, row + w, out.begin());
        break;
    }
}

} // namespace

void encodeBmp(const QImage& image, PictureTarget& target) {
    const int bits = image.depth();
    const QVector<QRgb> palette = image.format() == QImage::Format_Indexed8
                                      ? paletteCoveringEveryIndex(image)
                                      : QVector<QRgb>();
    // Rows are padded to whole groups of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 * 4 = 16 bytes, 15 of colour and one zero.
    const std::uint64_t stride = (static_cast<std::uint64_t>(image.width()) * bits + 31) / 32 * 4;
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(image.height());
    const std::uint64_t offset = fileHeaderSize + infoHeaderSize + 4 * palette.size();
    // The header holds these sizes in 32 bits. The sum is made in 64, so that a picture too large
    // shows here instead of wrapping round, and before any byte is written.
    if (offset + pixelBytes > UINT32_MAX)
        target.fail(QStringLiteral("das Bild ist für eine BMP-Datei zu groß"));

    LittleEndian head;
    head.u16('B' | ('M' << 8));
    head.u32(static_cast<std::uint32_t>(offset + pixelBytes));
    head.u32(0); // two reserved words
    head.u32(static_cast<std::uint32_t>(offset));
    head.u32(infoHeaderSize);
    head.u32(static_cast<std::uint32_t>(image.width()));
    head.u32(static_cast<std::uint32_t>(image.height())); // positive: rows run bottom-up
    head.u16(1);                                          // planes
    head.u16(static_cast<std::uint32_t>(bits));
    head.u32(0); // BI_RGB, uncompressed
    head.u32(static_cast<std::uint32_t>(pixelBytes));
    head.u32(0); // no resolution: the picture carries no metadata
    head.u32(0);
    head.u32(static_cast<std::uint32_t>(palette.size()));
    head.u32(0); // all colours important
    // Four bytes an entry: blue, green, red and a zero, which is the upper half of the second u16.
    for (const QRgb c : palette) {
        head.u16(static_cast<std::uint32_t>(qBlue(c) | (qGreen(c) << 8)));
        head.u16(static_cast<std::uint32_t>(qRed(c)));
    }
    if (!target.write(head.bytes().data(), head.bytes().size()))
        target.fail({});

    // Zeroed only once: bmpRow writes just the pixel bytes, so the padding at the end stays zero
    // for every row.
    std::vector<uchar> row(stride, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        bmpRow(image, y, row);
        if (!target.write(row.data(), row.size()))
            target.fail({});
    }
}
