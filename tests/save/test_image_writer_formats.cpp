// What the three writers put into a file, checked with programs that are not
// ours: pngcheck, ImageMagick, file(1), and Qt's readers for the pixels.
#include "Checks.h"
#include "Pictures.h"
#include "Printing.h"
#include "save/ImageWriter.h"
#include "support/TempDir.h"

#include "base/Errors.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using gfx::Bitmap;
using gfx::PixelDepth;

namespace {

struct Size {
    PixelDepth depth;
    int width;
    int height;
};

// Odd widths make every row need padding at 8 and 24 bits.
const Size sizes[] = {{PixelDepth::Bits32, 1, 1}, {PixelDepth::Bits32, 17, 5},
                      {PixelDepth::Bits24, 1, 1}, {PixelDepth::Bits24, 5, 3},
                      {PixelDepth::Bits24, 3, 7}, {PixelDepth::Bits8, 1, 1},
                      {PixelDepth::Bits8, 7, 3},  {PixelDepth::Bits8, 6, 2}};

QString describe(const Size& s) {
    return QStringLiteral("%1-bit %2x%3").arg(static_cast<int>(s.depth)).arg(s.width).arg(s.height);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectSamePixels(const Bitmap& written, const QString& path) {
    const QImage read(path);
    ASSERT_FALSE(read.isNull()) << path.toStdString();
    ASSERT_EQ(read.size(), written.image().size());
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            ASSERT_EQ(rgbAt(read, x, y), rgbAt(written.image(), x, y)) << "at " << x << "," << y;
}

} // namespace

TEST(writeBmp, WritesTheExactBytesOfTinyPictures) {
    TempDir tmp;
    Bitmap rgb(3, 2, PixelDepth::Bits24);
    for (int i = 0; i < 6; ++i)
        rgb.image().setPixel(i % 3, i / 3, qRgb(3 * i + 1, 3 * i + 2, 3 * i + 3));
    Bitmap indexed(2, 1, PixelDepth::Bits8);
    indexed.setPalette({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.image().scanLine(0)[0] = 1;
    indexed.image().scanLine(0)[1] = 0;
    Bitmap preview(1, 1, PixelDepth::Bits32);
    preview.image().setPixel(0, 0, qRgb(10, 20, 30));

    const struct {
        const char* name;
        const Bitmap& bitmap;
        const char* hex;
    } cases[] = {
        {"24-bit 3x2: BGR, three padding bytes a row, bottom row first", rgb,
         "424d 4e000000 00000000 36000000"
         "28000000 03000000 02000000 0100 1800 00000000 18000000 00000000 00000000 00000000 "
         "00000000"
         "0c0b0a 0f0e0d 121110 000000"
         "030201 060504 090807 000000"},
        {"8-bit 2x1: two palette entries, indices padded to four bytes", indexed,
         "424d 42000000 00000000 3e000000"
         "28000000 02000000 01000000 0100 0800 00000000 04000000 00000000 00000000 02000000 "
         "00000000"
         "0000ff00 ff000000"
         "01000000"},
        {"32-bit 1x1", preview,
         "424d 3a000000 00000000 36000000"
         "28000000 01000000 01000000 0100 2000 00000000 04000000 00000000 00000000 00000000 "
         "00000000"
         "1e140aff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBmp(c.bitmap, tmp.file("tiny.bmp"));
        EXPECT_EQ(readAll(tmp.file("tiny.bmp")).toHex(' '), QByteArray::fromHex(c.hex).toHex(' '));
    }
}

TEST(SaveAsBmpAndPng, GiveBackEveryPixelExactly) {
    TempDir tmp;
    for (const Size& s : sizes) {
        SCOPED_TRACE(describe(s).toStdString());
        const Bitmap picture = pattern(s.width, s.height, s.depth);
        writeBmp(picture, tmp.file("a.bmp"));
        expectSamePixels(picture, tmp.file("a.bmp"));
        writePng(picture, tmp.file("a.png"));
        expectSamePixels(picture, tmp.file("a.png"));
    }
    // Rows deflated in several segments joined into one stream.
    for (const PixelDepth depth : {PixelDepth::Bits32, PixelDepth::Bits24, PixelDepth::Bits8}) {
        const Bitmap picture = pattern(1500, 1200, depth);
        writePng(picture, tmp.file("big.png"));
        expectSamePixels(picture, tmp.file("big.png"));
    }
    // Fourteen joins each, ending at whatever bit of a byte their last
    // block ends; and rows wider than a segment, a segment of one row each.
    for (const auto& [name, picture] :
         {std::pair{"pattern 2000x2600", pattern(2000, 2600, PixelDepth::Bits32)},
          std::pair{"noise 2000x2600", noise(2000, 2600)},
          std::pair{"noise 360000x3", noise(360000, 3)}}) {
        SCOPED_TRACE(name);
        writePng(picture, tmp.file("joined.png"));
        expectSamePixels(picture, tmp.file("joined.png"));
    }
}

TEST(writeBmp, IsAVersion3BitmapInTheBitmapsOwnDepth) {
    TempDir tmp;
    for (const Size& s : sizes) {
        SCOPED_TRACE(describe(s).toStdString());
        const QString path = tmp.file("a.bmp");
        writeBmp(pattern(s.width, s.height, s.depth), path);
        // The unused fourth byte at 32 bits must not read as transparency.
        const QString kind = s.depth == PixelDepth::Bits8 ? "PseudoClass" : "DirectClass";
        EXPECT_EQ(identify("%m %w %h %[opaque] %r", path).section(' ', 0, 4),
                  QStringLiteral("BMP3 %1 %2 true %3").arg(s.width).arg(s.height).arg(kind));
        EXPECT_TRUE(
            fileType(path).startsWith(QStringLiteral("PC bitmap, Windows 3.x format, %1 x %2 x %3,")
                                          .arg(s.width)
                                          .arg(s.height)
                                          .arg(static_cast<int>(s.depth))))
            << fileType(path).toStdString();
    }
}

TEST(writePng, PassesPngcheckWithTheRequiredSettings) {
    TempDir tmp;
    std::vector<std::pair<QString, Bitmap>> pictures;
    for (const Size& s : sizes)
        pictures.emplace_back(describe(s), pattern(s.width, s.height, s.depth));
    // Big enough that the data needs several IDAT chunks.
    pictures.emplace_back("noise 320x240", noise(320, 240));
    // Several deflate segments joined into one stream.
    pictures.emplace_back("noise 800x600", noise(800, 600));

    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QString path = tmp.file("a.png");
        writePng(picture, path);
        const PngCheck check = pngcheck(path);
        SCOPED_TRACE(check.output.toStdString());
        EXPECT_TRUE(check.clean);
        const bool indexed = picture.depth() == PixelDepth::Bits8;
        EXPECT_EQ(check.header, QStringLiteral("%1 x %2 image, %3, non-interlaced")
                                    .arg(picture.width())
                                    .arg(picture.height())
                                    .arg(indexed ? "8-bit palette" : "24-bit RGB"));
        // Nothing beyond the pixels: no text, gamma, resolution or time chunks.
        QStringList expected = {"IHDR"};
        if (indexed)
            expected << "PLTE";
        for (int i = 0; i < check.idatLengths.size(); ++i)
            expected << "IDAT";
        expected << "IEND";
        EXPECT_EQ(check.chunks, expected);
        for (const int length : check.idatLengths)
            EXPECT_LE(length, 65535);
        // zlib's header records level 6 as "default compression".
        EXPECT_TRUE(check.zlib.endsWith("default compression")) << check.zlib.toStdString();
        // A palette picture's rows are all Sub; truecolour rows each take
        // the filter that suits them. In a one-pixel row Sub has no left
        // neighbour and gives the same bytes as no filter; such a row is
        // never marked as Sub.
        ASSERT_EQ(check.rowFilters.size(), picture.height());
        if (indexed)
            EXPECT_EQ(check.rowFilters,
                      QString(picture.height(), picture.width() == 1 ? '0' : '1'));
        else if (picture.width() == 1)
            EXPECT_FALSE(check.rowFilters.contains('1')) << check.rowFilters.toStdString();
    }
    EXPECT_GE(pngcheck(tmp.file("a.png")).idatLengths.size(), 20);
}

TEST(writeJpeg, IsABaselineColourJpegAtQuality90CloseToThePicture) {
    TempDir tmp;
    for (const PixelDepth depth : {PixelDepth::Bits32, PixelDepth::Bits24, PixelDepth::Bits8}) {
        SCOPED_TRACE(static_cast<int>(depth));
        const Bitmap picture = squares(48, 32, depth);
        const QString path = tmp.file("a.jpg");
        writeJpeg(picture, path);

        EXPECT_EQ(identify("%m %w %h %Q %[colorspace] %[interlace]", path),
                  "JPEG 48 32 90 sRGB None");
        EXPECT_TRUE(fileType(path).contains("baseline, precision 8, 48x32, components 3"))
            << fileType(path).toStdString();
        const QList<int> markers = jpegMarkers(path);
        EXPECT_TRUE(markers.contains(0xC0));  // baseline frame
        EXPECT_FALSE(markers.contains(0xC2)); // progressive frame
        EXPECT_FALSE(markers.contains(0xE1)); // Exif
        EXPECT_FALSE(markers.contains(0xFE)); // comment

        const QImage read(path);
        ASSERT_EQ(read.size(), QSize(48, 32));
        // The decoder blends colours across square edges, so only the inner
        // 8x8 of each square is held to the tolerance.
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                if (x % 16 < 4 || x % 16 >= 12 || y % 16 < 4 || y % 16 >= 12)
                    continue;
                const QRgb a = rgbAt(read, x, y), b = rgbAt(picture.image(), x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 4);
    }
}

TEST(PictureConvert, FillsAPaletteTooShortForThePixelsWithBlack) {
    TempDir tmp;
    Bitmap picture(3, 1, PixelDepth::Bits8);
    picture.setPalette({qRgb(255, 255, 255), qRgb(200, 0, 0)});
    uchar* row = picture.image().scanLine(0);
    row[0] = 1;
    row[1] = 5; // beyond the table
    row[2] = 0;

    writePng(picture, tmp.file("a.png"));
    EXPECT_TRUE(pngcheck(tmp.file("a.png")).clean)
        << pngcheck(tmp.file("a.png")).output.toStdString();
    writeBmp(picture, tmp.file("a.bmp"));
    writeJpeg(picture, tmp.file("a.jpg"));
    for (const char* name : {"a.png", "a.bmp"}) {
        SCOPED_TRACE(name);
        const QImage read(tmp.file(name));
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(rgbAt(read, 0, 0), qRgb(200, 0, 0) & 0xFFFFFF);
        EXPECT_EQ(rgbAt(read, 1, 0), 0u);
        EXPECT_EQ(rgbAt(read, 2, 0), 0xFFFFFFu);
    }
    EXPECT_EQ(identify("%w %h", tmp.file("a.jpg")), "3 1");
}

TEST(ImageWriterStream, PngToAPipeIsTheFileByteForByteAndAClosedPipeIsAnError) {
    TempDir tmp;
    const Bitmap picture = noise(301, 203);
    const QString file = tmp.file("file.png");
    writePng(picture, file);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The reader drains the pipe while the writer fills it: the picture is
    // larger than a pipe holds.
    QByteArray streamed;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0)
            streamed.append(chunk, n);
        ::close(ends[0]);
    });
    writePngToStream(picture, ends[1], "-");
    ::close(ends[1]);
    reader.join();
    EXPECT_EQ(streamed, readAll(file));

    // Nobody reading any more (`| head -c 10`): a failed save, not a success.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_THROW(writePngToStream(picture, ends[1], "-"), bildfang::FileError);
    std::signal(SIGPIPE, previous);
    ::close(ends[1]);
}
