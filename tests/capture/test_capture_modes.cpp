/*
 * Checks the capture modes without a running program: the text forms of a rectangle and of a
 * request, the area worked out for each mode, and the file that keeps the last rectangle. Writer
 * and reader are tested as pairs, so what modeLine or writeLastRegion puts out has to come back
 * unchanged. modeArea gets the desktop, screens, pointer, window and last region in one ModeInputs
 * value, so a case needs only to set those fields.
 */
#include "capture/CaptureModes.h"
#include "capture/LastRegion.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(CaptureModes, GeometryIsReadStrictly) {
    // The text puts the size first and QRect the corner, so the numbers change places.
    EXPECT_EQ(parseGeometry("200x150+300+200"), QRect(300, 200, 200, 150));
    EXPECT_EQ(parseGeometry("1x1+0+0"), QRect(0, 0, 1, 1));
    EXPECT_EQ(geometryText(QRect(300, 200, 200, 150)), "200x150+300+200");
    // Nothing is trimmed or put right: a blank in front, a line end, a capital X, a zero side or a
    // minus sign each make the text invalid. "2e2" is there because a lenient number reader would
    // take it for 200.
    for (const char* bad :
         {"", "200x150", "200x150+300", "0x150+1+1", "200x0+1+1", "200x150-3+2", "200X150+3+2",
          " 200x150+3+2", "200x150+3+2\n", "2e2x150+3+2", "1234567890x1+0+0", "200x150++3+2"})
        EXPECT_FALSE(parseGeometry(bad)) << bad;
}

TEST(CaptureModes, RequestsSurviveTheWayToTheRunningProgram) {
    // The window mode appears with and without its frame, as that flag has to survive too; only
    // the region carries a rectangle.
    const ModeRequest requests[] = {
        {CaptureMode::Full, true, {}},
        {CaptureMode::Screen, true, {}},
        {CaptureMode::Window, true, {}},
        {CaptureMode::Window, false, {}},
        {CaptureMode::Region, true, QRect(10, 20, 30, 40)},
        {CaptureMode::LastRegion, true, {}},
    };
    for (const ModeRequest& sent : requests) {
        const auto got = modeFromLine(modeLine(sent));
        // The result is dereferenced below, so the test has to stop here if there is none.
        ASSERT_TRUE(got) << modeLine(sent).toStdString();
        EXPECT_EQ(got->mode, sent.mode);
        EXPECT_EQ(got->withFrame, sent.withFrame);
        EXPECT_EQ(got->region, sent.region);
    }
    // A line must fit its mode completely: a region without a valid rectangle and any left-over
    // word are refused.
    for (const char* bad :
         {"", "none", "region", "region 0x1+0+0", "full extra", "window frame", "screen no-frame"})
        EXPECT_FALSE(modeFromLine(bad)) << bad;
}

namespace {

ModeRequest asked(CaptureMode mode, QRect region = {}) {
    ModeRequest request;
    request.mode = mode;
    request.region = region;
    return request;
}

} // namespace

TEST(CaptureModes, AreaForEachMode) {
    // Two screens, the primary on the right and not at the origin.
    ModeInputs in;
    in.desktop = QSize(3840, 1080);
    // The first entry counts as the primary screen. That is why a pointer at (-5, -5), on no
    // screen at all, gives the area starting at x 1920.
    in.screens = {QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
    in.pointer = QPoint(100, 100);
    using P = ModeArea::Problem;
    struct Case {
        const char* name;
        ModeRequest request;
        ModeInputs in;
        QRect area;
        P problem;
    };
    // Changes a copy of the common inputs, so no case can affect another.
    auto with = [&](auto change) {
        ModeInputs changed = in;
        change(changed);
        return changed;
    };
    // A window is cut to the desktop but a region is refused. The window at (-20, 1000) loses 20
    // columns and keeps 620, and of its 480 rows the 80 above 1080 remain. The region at x 3800
    // with width 41 would need column 3840, one past the last, so it is OutsideDesktop. Its area
    // still holds the rectangle asked for, while a missing window or last region gives an empty
    // one.
    const Case cases[] = {
        {"full", asked(CaptureMode::Full), in, QRect(0, 0, 3840, 1080), P::None},
        {"screen under the pointer", asked(CaptureMode::Screen), in, QRect(0, 0, 1920, 1080),
         P::None},
        {"screen: its last column", asked(CaptureMode::Screen),
         with([](ModeInputs& i) { i.pointer = QPoint(1919, 1079); }), QRect(0, 0, 1920, 1080),
         P::None},
        {"screen: pointer off every screen, the primary", asked(CaptureMode::Screen),
         with([](ModeInputs& i) { i.pointer = QPoint(-5, -5); }), QRect(1920, 0, 1920, 1080),
         P::None},
        {"window", asked(CaptureMode::Window),
         with([](ModeInputs& i) { i.window = QRect(100, 50, 640, 480); }), QRect(100, 50, 640, 480),
         P::None},
        {"window reaching past the edge", asked(CaptureMode::Window),
         with([](ModeInputs& i) { i.window = QRect(-20, 1000, 640, 480); }),
         QRect(0, 1000, 620, 80), P::None},
        {"no active window", asked(CaptureMode::Window), in, QRect(), P::NoActiveWindow},
        {"window wholly off the desktop", asked(CaptureMode::Window),
         with([](ModeInputs& i) { i.window = QRect(4000, 0, 10, 10); }), QRect(),
         P::NoActiveWindow},
        {"region", asked(CaptureMode::Region, QRect(3839, 1079, 1, 1)), in, QRect(3839, 1079, 1, 1),
         P::None},
        {"region one pixel past the edge", asked(CaptureMode::Region, QRect(3800, 0, 41, 10)), in,
         QRect(3800, 0, 41, 10), P::OutsideDesktop},
        {"last region", asked(CaptureMode::LastRegion),
         with([](ModeInputs& i) { i.lastRegion = QRect(5, 6, 7, 8); }), QRect(5, 6, 7, 8), P::None},
        {"no last region yet", asked(CaptureMode::LastRegion), in, QRect(), P::NoLastRegion},
        {"last region on a desktop grown smaller", asked(CaptureMode::LastRegion),
         with([](ModeInputs& i) {
             // The kept rectangle starts beyond the new width of 1920. It is refused, not moved to
             // where it would fit.
             i.lastRegion = QRect(2000, 0, 100, 100);
             i.desktop = QSize(1920, 1080);
         }),
         QRect(2000, 0, 100, 100), P::OutsideDesktop},
    };
    for (const Case& c : cases) {
        const ModeArea got = modeArea(c.request, c.in);
        EXPECT_EQ(got.problem, c.problem) << c.name;
        EXPECT_EQ(got.area, c.area) << c.name;
    }
}

TEST(LastRegion, KeptInTheStateFolderAndReadBack) {
    TempDir tmp;
    // The variable belongs to the whole process, so its value is kept here and put back at the end
    // for the tests that follow.
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", tmp.path().toLocal8Bit());
    const QString file = lastRegionFile();
    EXPECT_EQ(file, tmp.path() + "/Bildfang/last-region");
    // No file has been written yet, and that reads as no rectangle.
    EXPECT_FALSE(readLastRegion(file));
    // The test does not make the Bildfang folder itself, so a successful write shows that it gets
    // created on the way.
    ASSERT_TRUE(writeLastRegion(file, QRect(300, 200, 200, 150)));
    EXPECT_EQ(readLastRegion(file), QRect(300, 200, 200, 150));
    // A second write has to replace the first rectangle, not add to it.
    ASSERT_TRUE(writeLastRegion(file, QRect(0, 0, 1, 1)));
    EXPECT_EQ(readLastRegion(file), QRect(0, 0, 1, 1));

    // A file spoilt by hand is no rectangle rather than a wrong one.
    QFile spoilt(file);
    ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly));
    spoilt.write("200x150+300");
    // Closed before reading, because the text may still sit in the buffer of spoilt.
    spoilt.close();
    EXPECT_FALSE(readLastRegion(file));

    // A relative value does not count, as for every base folder.
    qputenv("XDG_STATE_HOME", "relative/state");
    // Only the end is compared, as the home folder differs between machines; the next check makes
    // sure the path is absolute.
    EXPECT_TRUE(lastRegionFile().endsWith("/.local/state/Bildfang/last-region"));
    EXPECT_TRUE(lastRegionFile().startsWith('/'));
    qputenv("XDG_STATE_HOME", before);
}
