/*
 * Plays captures through on a fake platform, from the drag to the picture in the viewer and on the
 * clipboard. The mask window holds the bare cut, the view window holds what the user sees,
 * possibly stamped, and the tests compare both with the fake screen's pattern. Screen copies are
 * followed through a counter and a hook on the fake. The windows are global pointers, so a Program
 * is built before they are touched, and a test that needs a clean state builds a new one.
 */
#include "app/Windows.h"
#include "app/uCodes.h"
#include "capture/CaptureRules.h"
#include "app/uMain.h"
#include "capture/CaptureOptions.h"
#include "capture/MaskSurface.h"
#include "capture/uMask.h"
#include "controls/_Button.h"
#include "controls/_Checkbox.h"
#include "gfx/Canvas.h"
#include "settings/uOptionen.h"
#include "support/Program.h"
#include "view/ImageView.h"
#include "view/uView.h"

#include <gtest/gtest.h>

using platform::FakePlatform;

namespace {

// The fake screen's pattern over a rectangle: what a cut of it must hold.
bool holdsPattern(const gfx::Bitmap& picture, const QRect& screenRect) {
    // Without this an empty picture would pass, as the loops below would compare nothing.
    if (picture.width() != screenRect.width() || picture.height() != screenRect.height())
        return false;
    // Shifts by the rectangle's corner: pixel (0, 0) of a cut at (100, 100) must match the
    // screen's (100, 100).
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != FakePlatform::patternAt(screenRect.x() + x, screenRect.y() + y))
                return false;
    return true;
}

} // namespace

TEST(Capture, ADragInEveryDirectionCutsTheSameSnippet) {
    // Width and height are the plain differences of the corners, 420 - 300 and 280 - 200, so the
    // far row and column are left out.
    const QRect expected(300, 200, 120, 80);
    for (auto [from, to] : {std::pair{QPoint(300, 200), QPoint(420, 280)},
                            std::pair{QPoint(420, 280), QPoint(300, 200)},
                            std::pair{QPoint(420, 200), QPoint(300, 280)},
                            std::pair{QPoint(300, 280), QPoint(420, 200)}}) {
        // Built anew per direction, so a result cannot stem from an earlier drag.
        Program program;
        program.drag(from, to);
        EXPECT_FALSE(frmMask->isVisible());
        EXPECT_TRUE(frmView->isVisible());
        EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, expected));
        EXPECT_TRUE(holdsPattern(frmView->imgSnippet->picture(), expected));
        // Holds while the time stamp is off, as it is by default; a stamp is drawn on the shown
        // picture and not on this one.
        EXPECT_EQ(frmView->restoreBitmap, frmView->imgSnippet->picture());
        EXPECT_FALSE(frmMain->isVisible()); // hidden at the press, stays hidden
    }
}

TEST(Capture, OnePixelCut) {
    Program program;
    program.drag({100, 100}, {101, 101});
    // Stops the test on a wrong size before a pixel is read that may not exist.
    ASSERT_EQ(frmMask->SnippetBitmap.width(), 1);
    ASSERT_EQ(frmMask->SnippetBitmap.height(), 1);
    EXPECT_EQ(frmMask->SnippetBitmap.pixel(0, 0), FakePlatform::patternAt(100, 100));
}

TEST(Capture, CutsFromACopyTakenAtTheReleaseOnlyWithACompositor) {
    {
        Program program({QRect(0, 0, 1920, 1080)}, true);
        // Starting up may have copied the screen already, so the test looks at the increase.
        const int before = program.fake.grabs;
        program.drag({10, 10}, {50, 50});
        EXPECT_EQ(program.fake.grabs, before + 1);
        EXPECT_GE(program.fake.repaintWaits, 1); // the overlay was off the screen first
    }
    {
        // Without one the overlay shows, and cuts from, the copy taken as it came up.
        Program program({QRect(0, 0, 1920, 1080)}, false);
        const int before = program.fake.grabs;
        // The copy has to be there before any drag, as the overlay displays it.
        EXPECT_GE(before, 1);
        program.drag({10, 10}, {50, 50});
        // A further copy at the release would contain the overlay itself.
        EXPECT_EQ(program.fake.grabs, before);
        EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, QRect(10, 10, 40, 40)));
    }
}

// Covers a drag without height, one without width and one without either.
TEST(Capture, NoExtentReturnsToWaiting) {
    for (auto [from, to] : {std::pair{QPoint(10, 10), QPoint(90, 10)},
                            std::pair{QPoint(10, 10), QPoint(10, 90)},
                            std::pair{QPoint(10, 10), QPoint(10, 10)}}) {
        Program program;
        program.drag(from, to);
        EXPECT_TRUE(frmMask->isVisible());
        // It was hidden at the press, so an empty selection has to show it again.
        EXPECT_TRUE(frmMain->isVisible());
        EXPECT_TRUE(frmMask->btnEnde->isVisible());
        EXPECT_FALSE(frmView->isVisible());
    }
}

TEST(Capture, OnlyALeftDragAloneCuts) {
    Program program;
    // Gives the mask a genuine pair of points that a wrongly accepted button could reuse.
    program.drag({10, 10}, {50, 50});
    frmMain->btnNeu->Click();
    // None of these may cut between the points of the drag before.
    program.mouse(frmMask->imgMask, {{100, 100}, {200, 200}}, Qt::RightButton);
    program.mouse(frmMask->imgMask, {{100, 100}, {200, 200}}, Qt::LeftButton, Qt::ControlModifier);
    // One point alone spans nothing, so a cut here would have to come from the earlier drag.
    program.mouse(frmMask->imgMask, {{300, 300}}, Qt::LeftButton);
    EXPECT_TRUE(frmMask->isVisible());
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
}

TEST(Capture, NeuHidesTheOtherWindowsAndWipesTheOverlay) {
    Program program;
    program.drag({10, 10}, {50, 50});
    // Shown on purpose, as are the options below, so there is something for the button to hide.
    frmView->imgOverlay->show();
    frmOptionen->show();
    frmMain->btnNeu->Click();
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_FALSE(frmOptionen->isVisible());
    EXPECT_TRUE(frmMask->isVisible());
    EXPECT_TRUE(frmMask->btnEnde->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
    // isVisible() would be false anyway under a hidden window; isVisibleTo() asks about the
    // overlay image's own state.
    EXPECT_FALSE(frmView->imgOverlay->isVisibleTo(frmView));
    EXPECT_TRUE(frmMask->imgMask->selection().isEmpty());
}

TEST(Capture, OverlayCoversTheVirtualDesktopWithEndAtTheRightEdge) {
    Program program({QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)});
    // Widths add up, 1920 + 2560 = 4480, and the height is that of the taller screen.
    EXPECT_EQ(frmMask->geometry(), QRect(0, 0, 4480, 1440));
    // Right-aligned with the whole desktop, but its lower edge is at 1080, where the primary
    // screen ends.
    EXPECT_EQ(frmMask->btnEnde->geometry(), QRect(4480 - 61, 1080 - 21, 61, 21));
    program.drag({2000, 1200}, {2100, 1300}); // on the second screen, below the primary
    EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, QRect(2000, 1200, 100, 100)));
}

// Feeds the rule functions the same inputs the window had and expects the same frame and
// positions, for cuts from 20 x 10 up to nearly the full screen.
TEST(Capture, ViewerSizeAndPlace) {
    struct Case {
        const char* name;
        QRect available;
        QRect selection;
    } cases[] = {
        {"800 x 600", QRect(0, 0, 1920, 1040), QRect(100, 100, 800, 600)},
        {"full screen", QRect(0, 0, 1920, 1040), QRect(0, 0, 1919, 1079)},
        {"taskbar at the top", QRect(0, 40, 1920, 1040), QRect(100, 100, 300, 200)},
        {"tiny", QRect(0, 0, 1920, 1040), QRect(100, 100, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        // Comes before the drag because the window takes its place when the cut is shown.
        program.fake.setAvailableGeometry(c.available);
        // Adds the full size, as QRect's bottomRight() is one pixel less each way and would make
        // the cut too small.
        program.drag(c.selection.topLeft(), c.selection.topLeft() + QPoint(c.selection.width(), c.selection.height()));
        ViewerInputs in;
        in.snippet = c.selection.size();
        in.desktop = {1920, 1080};
        in.primary = {1920, 1080};
        // The free area has 1040 of the 1080 rows, with the bar at either end.
        in.taskbar = taskbarHeightFor({1920, 1080}, c.available);
        // Read from the live window, so the expectation fits whatever frame it really has.
        in.chrome = frmView->chrome();
        EXPECT_EQ(frmView->frameGeometry(), viewerOuterRect(in));
        const QSize client = frmView->client->size();
        EXPECT_EQ(frmView->imgSnippet->pos(), centredIn(client, c.selection.size()));
        EXPECT_EQ(frmView->imgOverlay->geometry(), frmView->imgSnippet->geometry());
    }
}

namespace {

// Pixels where two pictures of the same size differ, as a bounding box.
QRect differingArea(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    // Null at first; uniting it with a pixel gives that pixel, and without differences it stays
    // empty.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Switches the stamp on with fixed time, font, size and colour, which makes the text's box
// predictable.
struct StampedProgram : Program {
    StampedProgram() {
        setStampClock([] { return QDateTime(QDate(2011, 12, 24), QTime(18, 5, 9)); });
        frmOptionen->cbTimestamp->setChecked(true);
        frmOptionen->stampFontName = "Arial";
        frmOptionen->stampFontSize = 10;
        frmOptionen->stampFontColor = "clRed";
    }
    // The clock is not part of the object, so without this later tests would keep the fixed time.
    ~StampedProgram() { setStampClock({}); }

    // The text's box as the stamp rule places it in a picture of `size`.
    static QRect stampBox(const QSize& size) {
        // Serves to measure text, so its size does not matter; the font settings must agree with
        // the constructor's.
        gfx::Bitmap scratch(1, 1);
        gfx::Canvas canvas(scratch);
        canvas.font.name = "Arial";
        canvas.font.height = gfx::Font::heightForPoints(10);
        const QString text = "24.12.2011, 18:05:09";
        const QSize extent(canvas.TextWidth(text), canvas.TextHeight(text));
        return QRect(stampPosition(size, extent), extent);
    }
};

} // namespace

TEST(TimeStamp, OnlyTheViewersPictureIsStampedAtTheBottomRight) {
    StampedProgram program;
    program.drag({100, 100}, {400, 200});
    const gfx::Bitmap& shown = frmView->imgSnippet->picture();
    EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, QRect(100, 100, 300, 100)));
    // The picture kept for restoring must be free of the stamp.
    EXPECT_EQ(frmView->restoreBitmap, frmMask->SnippetBitmap);
    const QRect changed = differingArea(shown, frmMask->SnippetBitmap);
    ASSERT_FALSE(changed.isEmpty());
    // The letters may leave parts of their box untouched, so the changes need to lie inside it,
    // not fill it.
    EXPECT_TRUE(StampedProgram::stampBox({300, 100}).contains(changed));
    bool red = false;
    // Both limits are inclusive, as QRect's bottom() and right() still belong to the rectangle.
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x)
            red |= shown.pixel(x, y) == gfx::clRed;
    EXPECT_TRUE(red);
    // With the clipboard option ticked, the stamped picture is on the clipboard.
    EXPECT_EQ(program.fake.clipboardImage(), shown.image());
}

TEST(TimeStamp, ASnippetNarrowerThanTheTextShowsItsRightPart) {
    StampedProgram program;
    program.drag({100, 100}, {130, 130});
    const QRect box = StampedProgram::stampBox({30, 30});
    // Confirms that the case is a real one: the text is wider than the 30 pixels and starts
    // outside the picture.
    EXPECT_LT(box.left(), 0);
    const QRect changed = differingArea(frmView->imgSnippet->picture(), frmMask->SnippetBitmap);
    // Something of the text must still be visible, even though its start is cut off.
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(box.contains(changed));
}

TEST(TimeStamp, AColourThatIsNoColourGoesToTheErrorBoxAndTheSnippetStays) {
    StampedProgram program;
    // Replaces the constructor's colour with a name that cannot be resolved.
    frmOptionen->stampFontColor = "keineFarbe";
    program.drag({100, 100}, {200, 150});
    // Exactly one message, and asserted, because front() needs an element.
    ASSERT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(program.errorBoxes.front().contains("keineFarbe"));
    EXPECT_TRUE(frmView->isVisible());
    // No trace of a stamp may be left in the picture.
    EXPECT_TRUE(holdsPattern(frmView->imgSnippet->picture(), QRect(100, 100, 100, 50)));
    // The clipboard still gets the cut, just without a stamp.
    EXPECT_EQ(program.fake.clipboardImage(), frmView->imgSnippet->picture().image());
}

TEST(ClipboardOption, EachCutGoesToTheClipboardOnlyWhenTicked) {
    for (bool ticked : {true, false}) {
        Program program;
        frmOptionen->cbClipboard->setChecked(ticked);
        program.drag({10, 10}, {60, 40});
        // The new program starts its count afresh, so the drag accounts for the one write.
        EXPECT_EQ(program.fake.clipboardWrites, ticked ? 1 : 0);
    }
}

// The stamp being off by default is what lets the other drags expect an unmarked pattern.
TEST(ClipboardOption, IsTickedAtStart) {
    Program program;
    EXPECT_TRUE(frmOptionen->cbClipboard->checked());
    EXPECT_FALSE(frmOptionen->cbTimestamp->checked());
}

TEST(Capture, WithoutACompositorNeuCopiesTheScreenWithoutOurWindows) {
    Program program({QRect(0, 0, 1920, 1080)}, false);
    program.drag({10, 10}, {50, 50});
    // The drag left it hidden; with both windows showing, the button has to clear them away.
    frmMain->show();
    // The fake notes what was on the screen when it was copied.
    bool mainShownAtCopy = true;
    // Overwrites a flag that begins as true, so a missing copy fails the test as well.
    program.fake.onGrab = [&] { mainShownAtCopy = frmMain->isVisible() || frmView->isVisible(); };
    frmMain->btnNeu->Click();
    EXPECT_FALSE(mainShownAtCopy);
    EXPECT_TRUE(frmMain->isVisible());
}
