// The Wayland platform's rules that need no compositor: which session to
// talk to, how the portal's picture lies on the layout, how its file is read
// and when it is removed, what its answers say, how KWin's raw picture is read,
// how the outputs' own pixels are read and laid out.
#include "base/Errors.h"
#include "platform/Session.h"
#include "platform/wayland/ClipboardKeeper.h"
#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/LayoutPicture.h"
#include "platform/wayland/OutputPicture.h"
#include "platform/wayland/PortalFile.h"
#include "platform/wayland/PortalScreenshot.h"
#include "platform/wayland/WaylandPlatform.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using platform::Session;

namespace {

// Starts from an empty environment, so nothing of the machine's real session leaks into a case.
// Only the first '=' splits a pair; later ones stay in the value.
QProcessEnvironment envOf(const QStringList& pairs) {
    QProcessEnvironment env;
    for (const QString& pair : pairs)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return env;
}

// Gives a path the form in which readPortalPicture takes it, a file URI.
QString uriOf(const QString& path) {
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

// BILDFANG_PLATFORM comes first, whatever its letter case, but a value it does not know is passed
// over as if unset. After it, WAYLAND_DISPLAY decides even when DISPLAY is there too, as it is
// under Xwayland, and XDG_SESSION_TYPE=wayland is enough by itself. With no hint at all the
// session is X11.
TEST(Session, ChosenFromTheEnvironmentAndForcedByBildfangPlatform) {
    const struct {
        QStringList env;
        Session session;
    } cases[] = {
        {{}, Session::X11},
        {{"DISPLAY=:0"}, Session::X11},
        {{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, Session::Wayland},
        {{"XDG_SESSION_TYPE=wayland"}, Session::Wayland},
        {{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"}, Session::X11},
        {{"WAYLAND_DISPLAY=wayland-0", "BILDFANG_PLATFORM=x11"}, Session::X11},
        {{"DISPLAY=:0", "BILDFANG_PLATFORM=Wayland"}, Session::Wayland},
        {{"WAYLAND_DISPLAY=wayland-0", "BILDFANG_PLATFORM=bogus"}, Session::Wayland},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::sessionFrom(envOf(c.env)), c.session) << c.env.join(' ').toStdString();
}

// An empty answer means that no plugin is to be set and Qt's own choice stands. That happens when
// the user already chose one, through QT_QPA_PLATFORM or the -platform switch.
TEST(Session, QtsOwnChoiceStandsUnlessBildfangPlatformForcesOne) {
    const char* plain[] = {"bildfang"};
    const char* withSwitch[] = {"bildfang", "-platform", "offscreen"};
    // Found by itself, a Wayland session keeps X11 as Qt's fallback; forced, it does not.
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland, envOf({}), 1, plain), "wayland;xcb");
    EXPECT_EQ(
        platform::qtPluginFor(Session::Wayland, envOf({"BILDFANG_PLATFORM=wayland"}), 1, plain),
        "wayland");
    EXPECT_EQ(platform::qtPluginFor(Session::X11, envOf({}), 1, plain), "xcb");
    EXPECT_EQ(platform::qtPluginFor(Session::X11, envOf({"QT_QPA_PLATFORM=offscreen"}), 1, plain),
              "");
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland, envOf({}), 3, withSwitch), "");
    // With both variables set the program's own one wins, so QT_QPA_PLATFORM=xcb does not keep a
    // forced Wayland session from getting its plugin.
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland,
                                    envOf({"QT_QPA_PLATFORM=xcb", "BILDFANG_PLATFORM=wayland"}), 1,
                                    plain),
              "wayland");
}

TEST(LayoutPicture, ThePicturesOwnSizeGivesTheScale) {
    // Mixed scale factors: a 2880×1080 layout drawn at scale 2.
    QImage picture(5760, 2160, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(3840 + 10, 20, qRgb(1, 2, 3)); // second screen, logical (1925, 10)
    // The scale comes from the widths, 5760 / 2880 = 2. The bitmap keeps the picture's own pixels,
    // so the marked one is still at 3840 + 10 = 3850 afterwards.
    const platform::LayoutPicture laid = platform::layOut(picture, QRect(0, 0, 2880, 1080));
    EXPECT_DOUBLE_EQ(laid.scale, 2.0);
    ASSERT_EQ(laid.bitmap.image().size(), picture.size());
    EXPECT_EQ(laid.bitmap.image().pixel(3850, 20), qRgb(1, 2, 3));

    // A height that does not follow the width's scale is stretched to it.
    const platform::LayoutPicture odd =
        platform::layOut(QImage(1920, 1000, QImage::Format_RGB32), QRect(0, 0, 1920, 1080));
    // Here the widths give 1920 / 1920 = 1, which asks for 1080 rows where the picture has 1000.
    // The width decides, and the rows are stretched to fit, so that one scale holds for both
    // directions.
    EXPECT_DOUBLE_EQ(odd.scale, 1.0);
    EXPECT_EQ(odd.bitmap.image().size(), QSize(1920, 1080));
}

TEST(OutputPicture, EveryShmFormatReadsAsOpaqueColours) {
    // Two pixels, as they lie in memory: (0x12, 0x34, 0x56) and (0xAB, 0xCD,
    // 0xEF), unused and alpha bits zero, which must not make them transparent.
    const QRgb first = qRgb(0x12, 0x34, 0x56), second = qRgb(0xAB, 0xCD, 0xEF);
    // Packs three ten-bit values into one word: the first in bits 20 to 29, the second in 10 to
    // 19, the third in 0 to 9. The top two bits stay zero, like the unused bits of the other
    // cases.
    const auto r10 = [](unsigned r, unsigned g, unsigned b) { return r << 20 | g << 10 | b; };
    const struct {
        std::uint32_t format;
        std::vector<unsigned char> bytes;
        QRgb first, second; // the ten-bit and 565 formats hold other values
    } cases[] = {
        {WL_SHM_FORMAT_XRGB8888, {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0}, first, second},
        {WL_SHM_FORMAT_ARGB8888, {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0x80}, first, second},
        {WL_SHM_FORMAT_XBGR8888, {0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF, 0}, first, second},
        {WL_SHM_FORMAT_ABGR8888, {0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF, 0x7F}, first, second},
        {WL_SHM_FORMAT_BGR888, {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF}, first, second},
        {WL_SHM_FORMAT_RGB888, {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB}, first, second},
        {WL_SHM_FORMAT_RGB565, {0x00, 0xF8, 0x1F, 0x00}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
        {WL_SHM_FORMAT_XRGB2101010, {}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
        {WL_SHM_FORMAT_XBGR2101010, {}, qRgb(0, 0, 255), qRgb(255, 0, 0)},
    };
    // Each case is taken as a copy because the ten-bit ones get their bytes filled in below.
    for (auto c : cases) {
        // Both ten-bit formats get the same two words. XRGB has red in the high bits and reads
        // red, then blue; XBGR has blue there and reads blue, then red, which is why the expected
        // colours of the two cases are swapped.
        if (c.bytes.empty()) { // red, then blue, in the ten-bit layout
            std::array<std::uint32_t, 2> words{r10(1023, 0, 0), r10(0, 0, 1023)};
            c.bytes.resize(8);
            std::memcpy(c.bytes.data(), words.data(), 8);
        }
        const auto format = platform::imageFormatForShm(c.format);
        // Has to stop the test rather than just note the failure, since the format is dereferenced
        // on the next line.
        ASSERT_TRUE(format) << std::hex << c.format;
        // The picture is a single row, so the size of the bytes is also the length of a line: 8
        // for the 32-bit formats, 6 for the 24-bit ones, 4 for 565. It must be given, as QImage
        // otherwise expects lines padded to a multiple of four bytes. The image only borrows the
        // bytes, so they have to outlive it.
        const QImage view(c.bytes.data(), 2, 1, static_cast<qsizetype>(c.bytes.size()), *format);
        const QImage read = platform::opaqueRgb32(view);
        EXPECT_EQ(read.format(), QImage::Format_RGB32);
        EXPECT_EQ(read.pixel(0, 0), c.first) << std::hex << c.format;
        EXPECT_EQ(read.pixel(1, 0), c.second) << std::hex << c.format;
        // Looks at the stored word itself, because pixel() reports full alpha for Format_RGB32
        // whatever the top byte holds.
        EXPECT_EQ(reinterpret_cast<const QRgb*>(read.constBits())[0] >> 24, 0xFFu);
    }
    // Colours from a table and planar YUV have no counterpart here, and the empty result tells the
    // caller so.
    EXPECT_FALSE(platform::imageFormatForShm(WL_SHM_FORMAT_C8));
    EXPECT_FALSE(platform::imageFormatForShm(WL_SHM_FORMAT_NV12));

    // The usual format is made opaque where it lies: no copy of the screen.
    std::vector<QRgb> memory(4, 0x00102030);
    // An image over writable memory that nobody else shares can be changed without a copy. The
    // std::move below keeps it that way: a second QImage on the same data would make Qt detach
    // before the first write. A line is 2 pixels of 4 bytes, hence the 8.
    QImage shared(reinterpret_cast<uchar*>(memory.data()), 2, 2, 8, QImage::Format_RGB32);
    const QImage opaque = platform::opaqueRgb32(std::move(shared));
    // The same address shows that nothing was copied, and the last word, turned from 0x00102030
    // into 0xFF102030, that the alpha was written into the original memory, up to its end.
    EXPECT_EQ(opaque.constBits(), reinterpret_cast<const uchar*>(memory.data()));
    EXPECT_EQ(memory[3], 0xFF102030u);
}

// Builds the buffer a compositor would deliver for each of the eight transforms, with and without
// the rows upside down, and expects upright to bring back the shown picture from all sixteen.
TEST(OutputPicture, UprightUndoesEveryOutputTransform) {
    // What the output shows, 3×2, every pixel its own colour.
    QImage shown(3, 2, QImage::Format_RGB32);
    // Red takes 0, 80 or 160 by column and green 0 or 200 by row, so a pixel that lands in the
    // wrong place cannot go unnoticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            shown.setPixel(x, y, qRgb(x * 80, y * 200, 7));
    // Where the compositor puts a shown pixel (x, y) in its buffer: flipped
    // around the vertical axis first for the flipped ones, then turned
    // counter-clockwise by the transform's angle.
    using Place = std::function<QPoint(QPoint)>;
    const int w = 3, h = 2;
    // One entry for each number of quarter turns. With w = 3 the second sends the shown top left
    // pixel (0, 0) to (0, 2), the bottom left of a buffer 2 wide and 3 high, which is a turn
    // counter-clockwise.
    const Place turns[] = {
        [](QPoint p) { return p; },
        [](QPoint p) { return QPoint(p.y(), w - 1 - p.x()); },
        [](QPoint p) { return QPoint(w - 1 - p.x(), h - 1 - p.y()); },
        [](QPoint p) { return QPoint(h - 1 - p.y(), p.x()); },
    };
    // In the protocol's numbering the low two bits count the quarter turns and the bit of value 4
    // marks the flip. An odd number therefore means a buffer with its sides exchanged.
    for (std::int32_t transform = 0; transform < 8; ++transform) {
        const bool flipped = transform & WL_OUTPUT_TRANSFORM_FLIPPED;
        const bool sideways = transform & 1;
        for (const bool yInverted : {false, true}) {
            QImage buffer(sideways ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The flip has to come before the turn, as after a quarter turn it would
                    // mirror the other axis. For transform 5 the pixel (0, 0) is flipped to (2, 0)
                    // and then turned to (0, 0): the buffer is the picture with rows and columns
                    // exchanged.
                    QPoint at = turns[transform & 3](QPoint(flipped ? w - 1 - x : x, y));
                    // Inversion concerns the rows of the finished buffer, so it comes last and
                    // uses the buffer's height, which is 3 and not 2 when the picture lies
                    // sideways.
                    if (yInverted)
                        at.setY(buffer.height() - 1 - at.y());
                    buffer.setPixel(at, shown.pixel(x, y));
                }
            EXPECT_EQ(platform::upright(buffer, transform, yInverted), shown)
                << "transform " << transform << (yInverted ? ", y inverted" : "");
        }
    }
}

TEST(LayoutPicture, OutputsLaidOutAtTheHighestScale) {
    // A 4×2 output at scale 1 and, right of it, one of 4×2 pixels at scale 2
    // (2×1 logical); the layout starts left of the origin.
    QImage first(4, 2, QImage::Format_RGB32), second(4, 2, QImage::Format_RGB32);
    // The blue part names the output and the other two the position, so a wrong pixel tells where
    // it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            first.setPixel(x, y, qRgb(x, y, 1));
            second.setPixel(x, y, qRgb(x, y, 2));
        }
    // The highest scale, 2, holds for the whole layout: 6×2 logical becomes 12×4 pixels. Its left
    // edge at -4 becomes column 0, so the first output fills columns 0 to 7 and the second, from
    // logical 0 on, columns 8 to 11 of the upper two rows.
    const QRect layout(-4, 0, 6, 2);
    const platform::LayoutPicture laid =
        platform::layOutOutputs({{first, QRect(-4, 0, 4, 2)}, {second, QRect(0, 0, 2, 1)}}, layout);
    EXPECT_DOUBLE_EQ(laid.scale, 2.0);
    const QImage& picture = laid.bitmap.image();
    ASSERT_EQ(picture.size(), QSize(12, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) {
            // Enlarging must repeat pixels and not blend them: (5, 3) has to be exactly the first
            // output's (2, 1). The area that no output covers must be black and not left
            // uninitialised.
            const QRgb expected = x < 8   ? first.pixel(x / 2, y / 2) // each pixel a 2×2 block
                                  : y < 2 ? second.pixel(x - 8, y)    // its own pixels
                                          : qRgb(0, 0, 0);            // beneath it: nothing
            EXPECT_EQ(picture.pixel(x, y), expected) << x << "," << y;
        }

    // One output that is the whole layout: its picture as it is.
    const platform::LayoutPicture alone =
        platform::layOutOutputs({{second, QRect(0, 0, 2, 1)}}, QRect(0, 0, 2, 1));
    EXPECT_DOUBLE_EQ(alone.scale, 2.0);
    // The same address means that the pixels are shared and not copied, which saves a second
    // full-size picture in the commonest setup, a single screen.
    EXPECT_EQ(alone.bitmap.image().constBits(), second.constBits());
}
// Goes through the rule for deleting the portal's file. The file must be plain, ours, have a
// single name and be the one that was read, and its times must show that it was made for the
// request; one failing fact is enough to keep it.
TEST(PortalFile, RemovedOnlyWhenProvablyWrittenForOurRequest) {
    const qint64 sent = 1'000'000'000'000;
    platform::PortalFileFacts ours;
    // The base of the table is a file with every fact in its favour, so that a case shows the
    // effect of just what it changes.
    ours.plainFile = ours.ours = ours.singleName = ours.sameAsRead = true;
    ours.bornNs = sent + 5;
    ours.modifiedNs = sent + 9;
    // Changes a copy, so no case carries over into the next.
    const auto with = [&](auto change) {
        platform::PortalFileFacts facts = ours;
        change(facts);
        return facts;
    };
    using F = platform::PortalFileFacts;
    // The shared flag decides which time counts. A file created at sent - 1 but written at sent +
    // 9 stays in a folder of the user's, where it may be an older file of theirs, and goes when
    // the folder is shared, as /tmp is. Written at sent - 1, it stays in both.
    const struct {
        const char* what;
        F facts;
        bool shared;
        bool removed;
    } cases[] = {
        {"written for the request", ours, false, true},
        {"created in the very tick of the request", with([&](F& f) { f.bornNs = sent; }), false,
         true},
        {"a link, a folder or a device", with([](F& f) { f.plainFile = false; }), false, false},
        {"another user's", with([](F& f) { f.ours = false; }), false, false},
        {"with a second name elsewhere", with([](F& f) { f.singleName = false; }), false, false},
        {"replaced after it was read", with([](F& f) { f.sameAsRead = false; }), false, false},
        {"older than the request", with([&](F& f) { f.bornNs = f.modifiedNs = sent - 1; }), false,
         false},
        {"the user's file, rewritten since", with([&](F& f) { f.bornNs = sent - 1; }), false,
         false},
        {"the one name a portal rewrites in /tmp", with([&](F& f) { f.bornNs = sent - 1; }), true,
         true},
        {"old in /tmp too", with([&](F& f) { f.bornNs = f.modifiedNs = sent - 1; }), true, false},
        {"no creation time kept, written since", with([](F& f) { f.bornNs.reset(); }), false, true},
        {"no creation time kept, older", with([&](F& f) {
             // Some file systems keep no creation time. The time of the last change then stands in
             // for it, and sent - 1 is too old.
             f.bornNs.reset();
             f.modifiedNs = sent - 1;
         }),
         false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::portalFileIsOurs(c.facts, sent, c.shared), c.removed) << c.what;
}

TEST(PortalFile, ThePictureIsReadAndOnlyAFreshPlainFileOfOursGoes) {
    TempDir pictures, elsewhere;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The user's own file of the same kind, there before the request.
    ASSERT_TRUE(picture.save(pictures.file("old.png")));
    // One file gets two further names among the pictures: a symbolic link, which must not be
    // followed, and a hard link, which looks like a plain file and only shows by its link count.
    ASSERT_TRUE(picture.save(elsewhere.file("target.png")));
    ASSERT_TRUE(QFile::link(elsewhere.file("target.png"), pictures.file("link.png")));
    ASSERT_EQ(::link(QFile::encodeName(elsewhere.file("target.png")).constData(),
                     QFile::encodeName(pictures.file("hard.png")).constData()),
              0);
    // A file created in the very tick of the request counts as written for it. Without the pause
    // old.png could fall into that tick and be deleted.
    QThread::msleep(20); // past the file clock's tick
    // Must be taken before Screenshot.png is written, as the portal writes its file after being
    // asked; taken later, the picture would count as older and stay.
    const qint64 sent = platform::requestClockNs();
    ASSERT_TRUE(picture.save(pictures.file("Screenshot.png")));

    // Reading and removing are one call, so the checks of what is still there come after it. The
    // conversion is needed because QImage compares formats too, and a PNG may load in another one
    // than it was saved from.
    EXPECT_EQ(platform::readPortalPicture(uriOf(pictures.file("Screenshot.png")), sent, {})
                  .convertToFormat(QImage::Format_RGB32),
              picture);
    EXPECT_FALSE(QFile::exists(pictures.file("Screenshot.png")));
    // A file that may not be deleted is still a good picture: it is read and left where it is.
    EXPECT_FALSE(platform::readPortalPicture(uriOf(pictures.file("old.png")), sent, {}).isNull());
    EXPECT_TRUE(QFile::exists(pictures.file("old.png")));
    EXPECT_FALSE(platform::readPortalPicture(uriOf(pictures.file("hard.png")), sent, {}).isNull());
    EXPECT_TRUE(QFile::exists(pictures.file("hard.png")));
    // The link is refused outright instead of being read and kept, and neither it nor its target
    // is touched.
    EXPECT_THROW(platform::readPortalPicture(uriOf(pictures.file("link.png")), sent, {}),
                 bildfang::Error);
    EXPECT_TRUE(QFile::exists(elsewhere.file("target.png")));
    EXPECT_TRUE(QFileInfo(pictures.file("link.png")).isSymLink());
}

TEST(PortalFile, WhatIsNotOurPlainPictureFileIsAGermanError) {
    TempDir dir;
    QFile text(dir.file("note.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    // Opening a FIFO for reading normally waits until somebody writes to it. Nobody does here, so
    // this case would hang if the file were opened like any other.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo.png")).constData(), 0600), 0);

    // Nothing there, a file that is no picture, a FIFO, a folder and an address that is no local
    // file: each must end in the program's own error with the same German opening, whatever the
    // cause behind it.
    for (const QString& uri :
         {uriOf(dir.file("missing.png")), uriOf(dir.file("note.png")), uriOf(dir.file("fifo.png")),
          uriOf(dir.path()), QStringLiteral("https://example.org/shot.png")}) {
        try {
            platform::readPortalPicture(uri, 0, {});
            ADD_FAILURE() << "no error for " << uri.toStdString();
        } catch (const bildfang::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                "Der Bildschirm konnte nicht kopiert werden: "))
                << e.what();
        }
    }
}

// Two 4K screens side by side, one at scale 2: the portal draws the whole
// layout at scale 2, 11520×4320, far above Qt's usual limit for a picture.
TEST(PortalFile, APictureAsLargeAsTheDesktopIsReadAndALargerOneIsRefusedWithItsSize) {
    TempDir dir;
    const QString file = dir.file("Screenshot.png");
    {
        QImage big(11520, 4320, QImage::Format_ARGB32);
        big.fill(qRgba(10, 20, 30, 255));
        // The very last pixel is marked, so a picture cut short would show. Its alpha of 128 must
        // come back as well: the reader is to hand on what the file holds.
        big.setPixel(11519, 4319, qRgba(200, 100, 50, 128));
        ASSERT_TRUE(big.save(file, "PNG", 50));
    }
    // Qt keeps this limit for the whole process. A read that needs another one has to put the old
    // one back, or every later picture would be loaded under it; this is checked after the good
    // read and again after the refused one.
    const int qtLimit = QImageReader::allocationLimit();
    // Sent after the file was written: it is not ours and stays for the next read.
    const qint64 later = std::numeric_limits<qint64>::max();
    const QImage read = platform::readPortalPicture(uriOf(file), later, {}, QSize(11520, 4320));
    EXPECT_EQ(read.size(), QSize(11520, 4320));
    EXPECT_EQ(read.pixel(11519, 4319), qRgba(200, 100, 50, 128));
    EXPECT_EQ(read.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);

    // For a desktop of a quarter of that, it is more than any portal draws.
    try {
        // The file holds 11520 × 4320 × 4 = 199,065,600 bytes of pixels, while two pictures of
        // this desktop take 5760 × 2160 × 4 × 2 = 99,532,800.
        platform::readPortalPicture(uriOf(file), later, {}, QSize(5760, 2160));
        ADD_FAILURE() << "a picture far larger than the desktop was read";
    } catch (const bildfang::Error& e) {
        // The message must name the size found and must not claim that the file is no picture,
        // which would send the user looking for the wrong cause.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("11520 × 4320")) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("kein Bild")) << e.what();
    }
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(PortalFile, AFileFarLargerThanAnyPictureOfTheDesktopIsNotRead) {
    TempDir dir;
    const QString file = dir.file("Screenshot.png");
    // The limit comes in two steps: the desktop's size gives the bytes a decoded picture may take,
    // and those give the bytes its file may have. One byte more must be refused.
    const qint64 limit =
        platform::portalFileLimitBytes(platform::portalPictureLimitBytes(QSize(1920, 1080)));
    {
        QFile huge(file);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(limit + 1)); // sparse: costs no disk
    }
    try {
        platform::readPortalPicture(uriOf(file), 0, {}, QSize(1920, 1080));
        ADD_FAILURE() << "an oversized file was read";
    } catch (const bildfang::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("zu groß")) << e.what();
    }
    // Bounded by the desktop, never below what Qt reads anyway.
    EXPECT_EQ(platform::portalPictureLimitBytes(QSize(11520, 4320)), 11520LL * 4320 * 4 * 2);
    // Without a known desktop only Qt's own limit is left. Qt counts it in mebibytes, so it is
    // shifted by 20 to bytes, after widening, since 2048 << 20 no longer fits an int.
    EXPECT_EQ(platform::portalPictureLimitBytes(QSize()), qint64(QImageReader::allocationLimit())
                                                              << 20);
}

TEST(PortalAnswer, PermissionQuestionAndFailuresSayWhatHappened) {
    using P = platform::ScreenshotPermission;
    EXPECT_EQ(platform::permissionFrom({}), P::Unset);
    // A yes given to another application says nothing about this one, so the answer is still open.
    EXPECT_EQ(platform::permissionFrom({{"org.gnome.Snapshot", {"yes"}}}), P::Unset);
    EXPECT_EQ(platform::permissionFrom({{"", {"yes"}}}), P::Granted);
    EXPECT_EQ(platform::permissionFrom({{"", {"no"}}}), P::Denied);

    // Only GNOME's portal asks first, and only until it has an answer.
    EXPECT_TRUE(platform::desktopAsksFirst(P::Unset, "GNOME"));
    // The desktop's name can be a list separated by colons, so GNOME has to be found inside it. A
    // permission that could not be learned is treated like one not yet given: the question may
    // still come.
    EXPECT_TRUE(platform::desktopAsksFirst(P::Unknown, "ubuntu:GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Granted, "GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Denied, "GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Unset, "KDE"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Unset, "sway"));

    // The number is the portal's response code: 1 for a cancelled request, 2 for one that ended in
    // another way. Code 2 alone does not say why, so the stored permission decides the text.
    // Denied brings the command that deletes the stored answer, while Granted, further down, gets
    // just the plain sentence.
    const QString refused = platform::portalFailureText(2, P::Denied, "GNOME");
    EXPECT_TRUE(refused.contains("verweigert")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("DeletePermission screenshot screenshot ''"));
    // KDE without OpenGL compositing breaks the copy off: no refusal anyone made.
    const QString kde = platform::portalFailureText(1, P::Unset, "KDE");
    EXPECT_TRUE(kde.startsWith("die Arbeitsfläche hat das Bildschirmfoto abgebrochen"))
        << kde.toStdString();
    EXPECT_TRUE(kde.contains("OpenGL"));
    EXPECT_FALSE(kde.contains("abgelehnt"));
    EXPECT_FALSE(platform::portalFailureText(1, P::Unset, "sway").contains("OpenGL"));
    EXPECT_EQ(platform::portalFailureText(2, P::Granted, "GNOME"),
              "das Desktop-Portal konnte kein Bildschirmfoto machen.");
}

TEST(KWinPicture, RawPixelsAsKWinDescribesThem) {
    QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(10, 20, 30));
    source.setPixel(2, 1, qRgb(1, 2, 3));
    // Two lines of 3 × 4 bytes make 24 bytes, copied from the image row by row as they lie in
    // memory.
    const QByteArray pixels(reinterpret_cast<const char*>(source.constBits()),
                            source.sizeInBytes());
    // The numbers are unsigned, as in KWin's description of the picture, and the format is the
    // plain value of QImage::Format.
    QVariantMap results{{"type", "raw"},
                        {"width", 3u},
                        {"height", 2u},
                        {"stride", static_cast<uint>(source.bytesPerLine())},
                        {"format", static_cast<uint>(source.format())}};
    EXPECT_EQ(platform::kwinPicture(results, pixels), source);

    // With 23 of the 24 bytes the last line would be read past the end of the data, so the answer
    // is a null picture. An encoding other than raw and a format number outside QImage's list end
    // the same way.
    EXPECT_TRUE(platform::kwinPicture(results, pixels.left(pixels.size() - 1)).isNull());
    QVariantMap png = results;
    png["type"] = "png";
    EXPECT_TRUE(platform::kwinPicture(png, pixels).isNull());
    QVariantMap bogus = results;
    bogus["format"] = 9999u;
    EXPECT_TRUE(platform::kwinPicture(bogus, pixels).isNull());
}

// The rule behind the table: another copy always ends the matter, and without one the picture is
// offered again unless it was both offered with the focus and is still ours.
TEST(ClipboardOffer, OfferedAgainAtTheNextFocusUnlessAnotherCopyTookItsPlace) {
    const struct {
        bool hadFocus, stillOurs, otherCopy, again;
    } cases[] = {
        {true, true, false, false},  // taken with the focus
        {false, true, false, true},  // the desktop may have ignored it
        {true, false, false, true},  // taken back, nothing in its place (KWin at the overlay's end)
        {false, false, true, false}, // another program copied meanwhile
        {true, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::offerAgain(c.hadFocus, c.stillOurs, c.otherCopy), c.again)
            << c.hadFocus << c.stillOurs << c.otherCopy;
}

TEST(ClipboardKeeper, HandsOnThePictureAsPngElseTheText) {
    QMimeData both;
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    both.setImageData(picture);
    both.setText("Link");
    // With both on the clipboard the picture wins and the text is dropped, as only one type is
    // kept. PNG loses nothing, so the decoded picture must equal the original once the formats
    // match.
    const platform::KeptContent kept = platform::contentToKeep(&both);
    EXPECT_EQ(kept.type, "image/png");
    EXPECT_EQ(QImage::fromData(kept.bytes, "PNG").convertToFormat(QImage::Format_RGB32), picture);

    QMimeData text;
    text.setText("https://example.org/ä");
    const platform::KeptContent link = platform::contentToKeep(&text);
    EXPECT_EQ(link.type, "text/plain;charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(link.bytes), "https://example.org/ä");

    // With nothing on the clipboard the type is empty, which lets a caller tell this from kept
    // content.
    EXPECT_TRUE(platform::contentToKeep(nullptr).type.isEmpty());
}
