#include "save/ImageWriterEncoders.h"

#include <libdeflate.h>
#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// The picture's rows are filtered and deflated in segments of about a
// mebibyte, on as many threads as the machine has cores. libdeflate deflates
// each segment in a third to a half of zlib's time, on desktop pictures
// mostly smaller (a little larger where much of the screen is noise), but
// only as a finished stream: its last block says it is the last. zlib's inflate finds where that
// block begins, the flag is cleared, and an empty stored block brings the segment to a byte
// boundary, as a flush in zlib would; one zlib header before the first segment and the Adler-32 of
// all rows after the last make them one zlib stream. The segments do not depend on the number of
// threads, so the file's bytes are the same on every machine.

namespace {

constexpr int kLevel = 6;
constexpr std::size_t kSegmentBytes = 1 << 20;
constexpr std::size_t kMaxChunk = 65535;
// libpng, and so most readers, refuse a picture wider or higher than this.
constexpr int kMaxSide = 1000000;

struct Layout {
    int width;
    int height;
    int bytesPerPixel;    // 3 for truecolour, 1 for a palette
    std::size_t rowBytes; // with its filter byte
};

// One row's bytes as PNG holds them before filtering: red, green, blue for
// truecolour, the index for a palette.
const unsigned char* rawRow(const QImage& image, const Layout& layout, int y,
                            unsigned char* scratch) {
    if (image.format() != QImage::Format_RGB32)
        return image.constScanLine(y);
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < layout.width; ++x) {
        scratch[3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
        scratch[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
        scratch[3 * x + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    return scratch;
}

inline unsigned char paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Per thread: the last two rows as PNG holds them, so that each row of a
// segment is brought to red, green and blue once.
struct RowScratch {
    std::vector<unsigned char> current, previous;
    int currentRow = -1;
};

// Row `y` in `scratch.current`, and the one above it in `scratch.previous`
// (zeros above the first).
void loadRows(const QImage& image, const Layout& layout, int y, RowScratch& scratch,
              const unsigned char*& raw, const unsigned char*& up) {
    const std::size_t n = layout.rowBytes - 1;
    scratch.current.resize(n);
    scratch.previous.resize(n);
    if (image.format() != QImage::Format_RGB32) {
        raw = image.constScanLine(y);
        if (y > 0) {
            up = image.constScanLine(y - 1);
        } else {
            std::fill(scratch.previous.begin(), scratch.previous.end(), 0);
            up = scratch.previous.data();
        }
        return;
    }
    if (y > 0 && scratch.currentRow == y - 1) {
        scratch.current.swap(scratch.previous);
    } else if (y > 0) {
        rawRow(image, layout, y - 1, scratch.previous.data());
    } else {
        std::fill(scratch.previous.begin(), scratch.previous.end(), 0);
    }
    rawRow(image, layout, y, scratch.current.data());
    scratch.currentRow = y;
    raw = scratch.current.data();
    up = scratch.previous.data();
}

// One row as PNG holds it, after its filter byte. Truecolour rows take, of
// the five filters, the one whose bytes read as signed numbers add up to the
// least in size, as libpng and Pillow choose: text and flat areas go best
// with Up or Sub, gradients and photographs with Paeth or Average. A palette
// picture keeps Sub on every row (its indices are no quantities to predict);
// in a one-pixel row Sub gives the same bytes as no filter, and readers
// expect the type of no filter there.
void filterRow(const QImage& image, const Layout& layout, int y, unsigned char* out,
               RowScratch& scratch) {
    unsigned char* filtered = out + 1;
    const std::size_t n = layout.rowBytes - 1;
    const std::size_t bpp = static_cast<std::size_t>(layout.bytesPerPixel);
    if (layout.bytesPerPixel == 1) {
        const unsigned char* raw = image.constScanLine(y);
        out[0] = layout.width > 1 ? 1 : 0;
        std::memcpy(filtered, raw, std::min(bpp, n));
        for (std::size_t i = bpp; i < n; ++i)
            filtered[i] = static_cast<unsigned char>(raw[i] - raw[i - bpp]);
        return;
    }
    const unsigned char* raw = nullptr;
    const unsigned char* up = nullptr;
    loadRows(image, layout, y, scratch, raw, up);

    // Weighed first, written after: one pass to choose, one to write. The
    // first pixel has no left neighbour; the rest run without a branch, so
    // that the compiler can take many bytes at once.
    const auto weigh = [](int v) {
        return std::abs(static_cast<int>(static_cast<std::int8_t>(v)));
    };
    std::array<std::uint64_t, 5> cost{};
    for (std::size_t i = 0; i < std::min(bpp, n); ++i) {
        const int x = raw[i], b = up[i];
        cost[0] += weigh(x);
        cost[1] += weigh(x);
        cost[2] += weigh(x - b);
        cost[3] += weigh(x - (b >> 1));
        cost[4] += weigh(x - b); // Paeth of (0, b, 0) is b
    }
    unsigned none = 0, sub = 0, upCost = 0, average = 0, paethCost = 0;
    for (std::size_t i = bpp; i < n; ++i) {
        const int x = raw[i], a = raw[i - bpp], b = up[i], c = up[i - bpp];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        none += static_cast<unsigned>(weigh(x));
        sub += static_cast<unsigned>(weigh(x - a));
        upCost += static_cast<unsigned>(weigh(x - b));
        average += static_cast<unsigned>(weigh(x - ((a + b) >> 1)));
        paethCost += static_cast<unsigned>(weigh(x - predicted));
    }
    cost[0] += none;
    cost[1] += sub;
    cost[2] += upCost;
    cost[3] += average;
    cost[4] += paethCost;
    // Ties go to the simpler filter, so that a one-pixel first row (where
    // Sub is no filter) is marked as unfiltered.
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (cost[f] < cost[best])
            best = f;
    out[0] = static_cast<unsigned char>(best);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = raw[i];
        const int a = i >= bpp ? raw[i - bpp] : 0;
        const int b = up[i];
        int predicted = 0;
        switch (best) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) >> 1;
            break;
        case 4:
            predicted = paeth(a, b, i >= bpp ? up[i - bpp] : 0);
            break;
        default:
            break;
        }
        filtered[i] = static_cast<unsigned char>(x - predicted);
    }
}

struct Segment {
    int firstRow;
    int endRow;
    // Not zeroed first: libdeflate writes every byte that counts, and
    // clearing a mebibyte per segment cost as much as a tenth of the whole.
    std::unique_ptr<unsigned char[]> deflated;
    std::size_t deflatedSize = 0;
    std::uint32_t adler = 0;
    std::size_t length = 0; // filtered bytes before deflating
    bool ok = false;
};

// Per thread: the filtered rows, libdeflate's compressor and the room zlib
// inflates a segment back into to find its last block.
struct SegmentScratch {
    std::vector<unsigned char> rows;
    std::vector<unsigned char> inflated;
    RowScratch rowScratch;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor{
        nullptr, libdeflate_free_compressor};
};

// Where in `stream` (a raw deflate stream) its last block's header starts
// and where the stream ends, in bits; false when it does not inflate to
// exactly `length` bytes.
bool lastBlockOf(const unsigned char* stream, std::size_t size, std::size_t length,
                 std::vector<unsigned char>& inflated, std::size_t& header, std::size_t& end) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    inflated.resize(length + 1);
    z.next_in = const_cast<unsigned char*>(stream);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(inflated.size());
    header = 0;
    bool ended = false;
    int result = Z_OK;
    // Z_BLOCK returns after each block's end-of-block code, before the next
    // header: where it stops is where the next block begins, or, after the
    // last block (flag 64), where the stream's bits end.
    while (result == Z_OK) {
        result = inflate(&z, Z_BLOCK);
        const std::size_t at = z.total_in * 8 - static_cast<std::size_t>(z.data_type & 7);
        const bool afterBlock = result == Z_OK && (z.data_type & 128) != 0;
        if (afterBlock && (z.data_type & 64) != 0) {
            end = at;
            ended = true;
        } else if (afterBlock) {
            header = at;
        }
    }
    const bool whole = ended && result == Z_STREAM_END && z.total_out == length && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

// Filters and deflates one segment. All but the last end open, on a byte boundary.
void deflateSegment(const QImage& image, const Layout& layout, Segment& segment, bool last,
                    SegmentScratch& scratch) {
    segment.length = static_cast<std::size_t>(segment.endRow - segment.firstRow) * layout.rowBytes;
    scratch.rows.resize(segment.length);
    for (int y = segment.firstRow; y < segment.endRow; ++y)
        filterRow(image, layout, y,
                  scratch.rows.data() +
                      static_cast<std::size_t>(y - segment.firstRow) * layout.rowBytes,
                  scratch.rowScratch);
    segment.adler = libdeflate_adler32(1, scratch.rows.data(), segment.length);
    if (!scratch.compressor)
        scratch.compressor.reset(libdeflate_alloc_compressor(kLevel));
    if (!scratch.compressor)
        return;
    libdeflate_compressor* compressor = scratch.compressor.get();
    // The empty stored block needs six bytes more at most.
    const std::size_t room = libdeflate_deflate_compress_bound(compressor, segment.length) + 6;
    segment.deflated.reset(new unsigned char[room]);
    unsigned char* out = segment.deflated.get();
    std::size_t size =
        libdeflate_deflate_compress(compressor, scratch.rows.data(), segment.length, out, room);
    if (size == 0)
        return;
    if (!last) {
        std::size_t header = 0, end = 0;
        if (!lastBlockOf(out, size, segment.length, scratch.inflated, header, end))
            return;
        // Not the last block after all; then three zero bits (not last,
        // stored), the rest of the byte, and a length of none.
        out[header / 8] &= static_cast<unsigned char>(~(1u << (header % 8)));
        const std::size_t aligned = (end + 3 + 7) / 8;
        out[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
        std::fill(out + end / 8 + 1, out + aligned, 0);
        static const unsigned char kNoLength[4] = {0x00, 0x00, 0xFF, 0xFF};
        std::memcpy(out + aligned, kNoLength, sizeof kNoLength);
        size = aligned + sizeof kNoLength;
    }
    segment.deflatedSize = size;
    segment.ok = true;
}

// Runs every segment, the calling thread among the workers. False when one failed.
bool deflateAll(const QImage& image, const Layout& layout, std::vector<Segment>& segments) {
    std::atomic_size_t next{0};
    const auto work = [&] {
        SegmentScratch scratch;
        for (std::size_t i = next++; i < segments.size(); i = next++) {
            try {
                deflateSegment(image, layout, segments[i], i + 1 == segments.size(), scratch);
            } catch (const std::bad_alloc&) {
                segments[i].ok = false;
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>(cores, segments.size()) - 1;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return std::all_of(segments.begin(), segments.end(), [](const Segment& s) { return s.ok; });
}

void putBig32(unsigned char* at, std::uint32_t value) {
    qToBigEndian(value, at);
}

bool writeChunk(PictureTarget& target, const char type[4], const unsigned char* data,
                std::size_t size) {
    unsigned char head[8];
    putBig32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    putBig32(tail, static_cast<std::uint32_t>(crc));
    return target.write(head, sizeof head) && (size == 0 || target.write(data, size)) &&
           target.write(tail, sizeof tail);
}

// The zlib header for a 32 KiB window at level 6 ("default compression").
std::array<unsigned char, 2> zlibHeader() {
    const unsigned cmf = 0x78;
    unsigned flg = 2u << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
}

} // namespace

void encodePng(const QImage& image, PictureTarget& target) {
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        target.fail(
            QStringLiteral("Breite oder Höhe über %1 Pixel, mehr als Leser im IHDR annehmen")
                .arg(kMaxSide));
    const bool indexed = image.format() == QImage::Format_Indexed8;
    Layout layout{image.width(), image.height(), indexed ? 1 : 3, 0};
    layout.rowBytes = 1 + static_cast<std::size_t>(layout.width) * layout.bytesPerPixel;

    const int rowsPerSegment =
        static_cast<int>(std::max<std::size_t>(1, kSegmentBytes / layout.rowBytes));
    std::vector<Segment> segments;
    for (int y = 0; y < layout.height; y += rowsPerSegment)
        segments.push_back({y, std::min(layout.height, y + rowsPerSegment), {}});
    if (!deflateAll(image, layout, segments))
        target.fail(QStringLiteral("der Speicher reicht nicht zum Komprimieren"));

    unsigned char header[13];
    putBig32(header, static_cast<std::uint32_t>(layout.width));
    putBig32(header + 4, static_cast<std::uint32_t>(layout.height));
    header[8] = 8;                            // bits per channel
    header[9] = indexed ? 3 : 2;              // palette or truecolour
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filters, not interlaced
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bool ok = target.write(signature, sizeof signature) &&
              writeChunk(target, "IHDR", header, sizeof header);
    if (indexed) {
        std::vector<unsigned char> palette;
        for (const QRgb c : paletteCoveringEveryIndex(image))
            palette.insert(palette.end(), {static_cast<unsigned char>(qRed(c)),
                                           static_cast<unsigned char>(qGreen(c)),
                                           static_cast<unsigned char>(qBlue(c))});
        ok = ok && writeChunk(target, "PLTE", palette.data(), palette.size());
    }

    // The stream goes out in IDAT chunks of at most 65535 bytes, whatever
    // the segments' sizes.
    std::vector<unsigned char> stream;
    stream.reserve(kMaxChunk);
    const auto flushFull = [&](bool all) {
        while (ok && (stream.size() >= kMaxChunk || (all && !stream.empty()))) {
            const std::size_t n = std::min(stream.size(), kMaxChunk);
            ok = writeChunk(target, "IDAT", stream.data(), n);
            stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
        }
    };
    const auto header2 = zlibHeader();
    stream.insert(stream.end(), header2.begin(), header2.end());
    uLong adler = adler32(0, nullptr, 0);
    for (Segment& s : segments) {
        adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.length));
        const unsigned char* p = s.deflated.get();
        std::size_t left = s.deflatedSize;
        while (ok && left > 0) {
            const std::size_t n = std::min(left, kMaxChunk - stream.size());
            stream.insert(stream.end(), p, p + n);
            p += n;
            left -= n;
            flushFull(false);
        }
        s.deflated.reset();
    }
    unsigned char trailer[4];
    putBig32(trailer, static_cast<std::uint32_t>(adler));
    stream.insert(stream.end(), trailer, trailer + 4);
    flushFull(true);
    ok = ok && writeChunk(target, "IEND", nullptr, 0);
    if (!ok)
        target.fail(QString());
}
