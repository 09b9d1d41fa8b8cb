/*
 * Runs the program against a fake platform, drags over its screen and checks which picture is cut,
 * where it ends up and which windows are showing afterwards. The overlay keeps the bare cut in its
 * snippet; the viewer shows a picture that may also carry a time stamp, and the clipboard may
 * receive the viewer's picture. The platform's counters and its onGrab hook tell when the screen
 * was copied. Windows are reached through free accessor functions, so a test first builds a
 * Program and sets its hooks before the drag they watch.
 */
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "capture/CaptureOverlay.h"
#include "capture/CaptureRules.h"
#include "capture/MaskSurface.h"
#include "capture/StampClock.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ImageView.h"
#include "controls/WindowFrame.h"
#include "gfx/Canvas.h"
#include "options/OptionsWindow.h"
#include "platform/Taskbar.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/ViewerPlacement.h"
#include "view/ViewerWindow.h"

#include <gtest/gtest.h>

using platform::FakePlatform;

namespace {

// The fake screen's pattern over a rectangle: what a cut of it must hold.
bool holdsPattern(const gfx::Bitmap& picture, const QRect& screenRect) {
    // The size is compared first because an empty picture would otherwise run through the loops
    // without a single comparison and pass.
    if (picture.width() != screenRect.width() || picture.height() != screenRect.height())
        return false;
    // Picture coordinates start at 0, so the rectangle's corner is added: for a cut at (300, 200),
    // pixel (5, 7) must equal the pattern at (305, 207).
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) !=
                FakePlatform::patternAt(screenRect.x() + x, screenRect.y() + y))
                return false;
    return true;
}

} // namespace

TEST(Capture, ADragInEveryDirectionCutsTheSameSnippet) {
    // The far corner is not part of the cut: 420 - 300 gives 120 columns, 300 to 419, and 280 -
    // 200 gives 80 rows, 200 to 279.
    const QRect expected(300, 200, 120, 80);
    for (auto [from, to] : {std::pair{QPoint(300, 200), QPoint(420, 280)},
                            std::pair{QPoint(420, 280), QPoint(300, 200)},
                            std::pair{QPoint(420, 200), QPoint(300, 280)},
                            std::pair{QPoint(300, 280), QPoint(420, 200)}}) {
        // A new program for every direction, so no selection or window state carries over from the
        // drag before.
        Program program;
        program.drag(from, to);
        EXPECT_FALSE(captureOverlay()->isVisible());
        EXPECT_TRUE(viewerWindow()->isVisible());
        EXPECT_TRUE(holdsPattern(captureOverlay()->snippet, expected));
        EXPECT_TRUE(
            holdsPattern(named<ImageView>(viewerWindow(), "snippetView")->picture(), expected));
        // Equal here because the time stamp is off at the start; with a stamp the shown picture
        // differs from the original.
        EXPECT_EQ(viewerWindow()->editState.originalPicture,
                  named<ImageView>(viewerWindow(), "snippetView")->picture());
        EXPECT_FALSE(mainWindow()->isVisible()); // hidden at the press, stays hidden
    }
}

TEST(Capture, OnePixelCut) {
    Program program;
    // Points one pixel apart in both directions are the smallest drag with an extent; the pixel
    // cut is the one under the press.
    program.drag({100, 100}, {101, 101});
    // The size is asserted, not just expected, so that pixel (0, 0) is read from a picture known
    // to have it.
    ASSERT_EQ(captureOverlay()->snippet.width(), 1);
    ASSERT_EQ(captureOverlay()->snippet.height(), 1);
    EXPECT_EQ(captureOverlay()->snippet.pixel(0, 0), FakePlatform::patternAt(100, 100));
}

TEST(Capture, CutsFromACopyTakenAtTheReleaseOnlyWithACompositor) {
    {
        // The second argument says whether the fake screen has a compositor.
        Program program({QRect(0, 0, 1920, 1080)}, true);
        // Copies made while starting up are counted too, so the difference from here on is what
        // matters.
        const int before = program.fake.grabs;
        EXPECT_GE(program.fake.preparedCopies, 1); // made ready while the overlay is up
        // The copy is taken while the overlay is still up but shows nothing,
        // once there is proof of that on the screen, drawn outside the selection.
        program.fake.onGrab = [&] {
            // Checked inside the hook, since the state at the moment of the copy is what counts;
            // after the drag the overlay is already hidden.
            EXPECT_TRUE(named<MaskSurface>(captureOverlay(), "surface")->cleared());
            // Comparing the whole list also fixes the number of waits: one, for the 40 x 40 area
            // that was dragged.
            EXPECT_EQ(program.fake.composedWaits, QVector<QRect>{QRect(10, 10, 40, 40)});
        };
        program.drag({10, 10}, {50, 50});
        EXPECT_EQ(program.fake.grabs, before + 1);
        EXPECT_FALSE(captureOverlay()->isVisible());
        // The next capture shows the sheet again.
        named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
        // The cleared state has to end with the new capture, or the user would face an overlay
        // that shows nothing.
        EXPECT_FALSE(named<MaskSurface>(captureOverlay(), "surface")->cleared());
    }
    {
        // Without one the overlay shows, and cuts from, the copy taken as it came up.
        Program program({QRect(0, 0, 1920, 1080)}, false);
        const int before = program.fake.grabs;
        // At least one copy must already exist, as this overlay has no live screen behind it to
        // show.
        EXPECT_GE(before, 1);
        program.drag({10, 10}, {50, 50});
        // An unchanged count proves that the release did not copy the screen again, when the
        // overlay would have been in the picture.
        EXPECT_EQ(program.fake.grabs, before);
        EXPECT_TRUE(holdsPattern(captureOverlay()->snippet, QRect(10, 10, 40, 40)));
    }
}

TEST(Capture, TheCopyWaitsForTheOverlaysOwnColourThenForItsEmptyPicture) {
    Program program({QRect(0, 0, 1920, 1080)}, true);
    // By the time of the copy both stages must be over: the wait for the colour inside the
    // selection, then the emptying of the surface.
    program.fake.onGrab = [&] {
        // The selection showed the colour in full before it was cleared.
        EXPECT_EQ(program.fake.colourWaits, QVector<QRect>{QRect(10, 10, 40, 40)});
        EXPECT_TRUE(named<MaskSurface>(captureOverlay(), "surface")->cleared());
        // Nothing may still be covered, in addition to the cleared state.
        EXPECT_TRUE(named<MaskSurface>(captureOverlay(), "surface")->covered().isEmpty());
    };
    program.drag({10, 10}, {50, 50});
    // The checks above run within the hook; a visible viewer shows that the capture also went
    // through to its end.
    EXPECT_TRUE(viewerWindow()->isVisible());
}

// Tells single pixels that happen to have the overlay's colour from whole rows or columns of it,
// which mean that part of the overlay got into the copy.
TEST(CaptureRules, ColourLeftInACopy) {
    const QRgb proof = qRgb(219, 191, 36);
    // Four by three pixels, so a full row takes four pixels and a full column takes three.
    QImage copy(4, 3, QImage::Format_RGB32);
    copy.fill(qRgb(1, 2, 3));
    EXPECT_EQ(colourLeftIn(copy, proof), ColourLeft::None);
    copy.setPixel(2, 1, proof); // the screen's own
    EXPECT_EQ(colourLeftIn(copy, proof), ColourLeft::Scattered);
    for (int x = 0; x < 4; ++x)
        copy.setPixel(x, 2, proof); // the bottom strip read early
    // A complete row outweighs the single pixel at (2, 1), which is still there.
    EXPECT_EQ(colourLeftIn(copy, proof), ColourLeft::Lines);
    // Wiped again so that the column is judged without the row set before.
    copy.fill(qRgb(1, 2, 3));
    for (int y = 0; y < 3; ++y)
        copy.setPixel(0, y, proof);
    EXPECT_EQ(colourLeftIn(copy, proof), ColourLeft::Lines);
}

TEST(Capture, AScreenThatNeverShowsTheOverlayGoneCutsNothingAndSaysSo) {
    Program program({QRect(0, 0, 1920, 1080)}, true);
    // Set before the drag, because the waiting happens while the release is handled.
    program.fake.screenCatchesUp = false;
    QStringList errors;
    bildfang::setErrorBoxSink([&](const QString& message) { errors << message; });
    const int before = program.fake.grabs;
    program.drag({10, 10}, {50, 50});
    // The sink holds a reference to the local list, so it is taken out before the list goes away.
    bildfang::setErrorBoxSink({});
    EXPECT_EQ(program.fake.grabs, before); // no copy with the overlay in it
    EXPECT_FALSE(viewerWindow()->isVisible());
    // The press hid the main window; a failed capture must bring it back, or the user is left
    // without a window to go on from.
    EXPECT_TRUE(mainWindow()->isVisible());
    // Asserted because the next line reads the first message, which must exist.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("nicht rechtzeitig")) << errors[0].toStdString();
}

// A flat drag, an upright drag and a click without movement each lack width, height or both, so
// there is nothing to cut.
TEST(Capture, NoExtentReturnsToWaiting) {
    for (auto [from, to] :
         {std::pair{QPoint(10, 10), QPoint(90, 10)}, std::pair{QPoint(10, 10), QPoint(10, 90)},
          std::pair{QPoint(10, 10), QPoint(10, 10)}}) {
        Program program;
        program.drag(from, to);
        EXPECT_TRUE(captureOverlay()->isVisible());
        // Hidden at the press like in a real cut, the main window has to come back once the
        // selection turns out empty.
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_TRUE(named<controls::FlatButton>(captureOverlay(), "endButton")->isVisible());
        EXPECT_FALSE(viewerWindow()->isVisible());
    }
}

TEST(Capture, OnlyALeftDragAloneCuts) {
    Program program;
    // Leaves real drag points behind, so that a handler working with stale points would have
    // something to cut.
    program.drag({10, 10}, {50, 50});
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    // None of these may cut between the points of the drag before.
    program.mouse(named<MaskSurface>(captureOverlay(), "surface"), {{100, 100}, {200, 200}},
                  Qt::RightButton);
    program.mouse(named<MaskSurface>(captureOverlay(), "surface"), {{100, 100}, {200, 200}},
                  Qt::LeftButton, Qt::ControlModifier);
    // A single point gives no extent of its own, so a viewer appearing now could only come from
    // leftover points.
    program.mouse(named<MaskSurface>(captureOverlay(), "surface"), {{300, 300}}, Qt::LeftButton);
    EXPECT_TRUE(captureOverlay()->isVisible());
    EXPECT_FALSE(viewerWindow()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
}

TEST(Capture, NeuHidesTheOtherWindowsAndWipesTheOverlay) {
    Program program;
    program.drag({10, 10}, {50, 50});
    // Both are opened first; otherwise the checks for hidden windows would pass without anything
    // having been hidden.
    named<ImageView>(viewerWindow(), "previewView")->show();
    optionsWindow()->show();
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    EXPECT_FALSE(viewerWindow()->isVisible());
    EXPECT_FALSE(optionsWindow()->isVisible());
    EXPECT_TRUE(captureOverlay()->isVisible());
    EXPECT_TRUE(named<controls::FlatButton>(captureOverlay(), "endButton")->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
    // Asked relative to the viewer: the viewer itself is hidden, so isVisible() would be false
    // even if the preview had been left on.
    EXPECT_FALSE(named<ImageView>(viewerWindow(), "previewView")->isVisibleTo(viewerWindow()));
    // The 40 x 40 selection of the drag before must be gone.
    EXPECT_TRUE(named<MaskSurface>(captureOverlay(), "surface")->selection().isEmpty());
}

TEST(Capture, OverlayCoversTheVirtualDesktopWithEndAtTheRightEdge) {
    Program program({QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)});
    // The two screens together are 1920 + 2560 = 4480 wide, and the taller one gives the height of
    // 1440.
    EXPECT_EQ(captureOverlay()->geometry(), QRect(0, 0, 4480, 1440));
    // The button sits at the right edge of the whole desktop but ends at row 1080, the primary
    // screen's height, not at 1440.
    EXPECT_EQ(named<controls::FlatButton>(captureOverlay(), "endButton")->geometry(),
              QRect(4480 - 61, 1080 - 21, 61, 21));
    program.drag({2000, 1200}, {2100, 1300}); // on the second screen, below the primary
    EXPECT_TRUE(holdsPattern(captureOverlay()->snippet, QRect(2000, 1200, 100, 100)));
}

// Computes the expected placement with the rule functions from the same inputs and compares it
// with the real window. The cases range from a 20 x 10 cut to one of 1919 x 1079, the largest a
// drag between the corner pixels of a 1920 x 1080 screen can give.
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
        // Must precede the drag, since the viewer is placed when the cut is shown.
        program.fake.setAvailableGeometry(c.available);
        // The end point is built from the size because QRect's bottomRight() lies one pixel short:
        // for 800 x 600 at (100, 100) it is (899, 699), while the drag has to end at (900, 700).
        program.drag(c.selection.topLeft(),
                     c.selection.topLeft() + QPoint(c.selection.width(), c.selection.height()));
        ViewerInputs in;
        in.snippet = c.selection.size();
        in.desktop = {0, 0, 1920, 1080};
        in.primary = {0, 0, 1920, 1080};
        // Derived from the area left free: 1040 of 1080 rows, whether the bar is at the top or the
        // bottom.
        in.taskbar = platform::taskbarHeightFor({1920, 1080}, c.available);
        // Taken from the real window, as the frame's measures are not known to the test.
        in.chrome = viewerWindow()->chrome();
        // Kept off the taskbar at the top.
        EXPECT_EQ(viewerWindow()->frameGeometry(), keptInside(viewerOuterRect(in), c.available));
        const QSize client = named<QWidget>(viewerWindow(), "clientArea")->size();
        EXPECT_EQ(named<ImageView>(viewerWindow(), "snippetView")->pos(),
                  centredIn(client, c.selection.size()));
        // The preview has to lie exactly over the snippet.
        EXPECT_EQ(named<ImageView>(viewerWindow(), "previewView")->geometry(),
                  named<ImageView>(viewerWindow(), "snippetView")->geometry());
    }
}

namespace {

// Pixels where two pictures of the same size differ, as a bounding box.
QRect differingArea(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    // Starts as a null rectangle, which a union ignores, so equal pictures give an empty result
    // and the first difference sets the box.
    QRect box;
    // The bounds come from the first picture alone, hence the need for equal sizes.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A program with the time stamp on, a fixed clock and a known font, so the text and its box can be
// worked out in advance.
struct StampedProgram : Program {
    StampedProgram() {
        setStampClock([] { return QDateTime(QDate(2011, 12, 24), QTime(18, 5, 9)); });
        setOption(&settings::OptionState::timestamp, true);
        windows->options().edit([](settings::OptionState& s) {
            s.stamp = {QStringLiteral("Arial"), QStringLiteral("clRed"), 10};
        });
    }
    // The clock is set outside this object and would outlive it, so it is reset for the tests that
    // follow.
    ~StampedProgram() { setStampClock({}); }

    // The text's box as the stamp rule places it in a picture of `size`.
    static QRect stampBox(const QSize& size) {
        // The canvas is needed for measuring alone, so one pixel is enough. Font and text must
        // match what the constructor sets up, or the box is wrong.
        gfx::Bitmap scratch(1, 1);
        gfx::Canvas canvas(scratch);
        canvas.font.name = "Arial";
        canvas.font.height = gfx::Font::heightForPoints(10);
        const QString text = "24.12.2011, 18:05:09";
        const QSize extent(canvas.textWidth(text), canvas.textHeight(text));
        return QRect(stampPosition(size, extent), extent);
    }
};

} // namespace

TEST(TimeStamp, OnlyTheViewersPictureIsStampedAtTheBottomRight) {
    StampedProgram program;
    program.drag({100, 100}, {400, 200});
    const gfx::Bitmap& shown = named<ImageView>(viewerWindow(), "snippetView")->picture();
    // The overlay's own cut stays bare, which lets it serve as the reference for finding the
    // stamp.
    EXPECT_TRUE(holdsPattern(captureOverlay()->snippet, QRect(100, 100, 300, 100)));
    EXPECT_EQ(viewerWindow()->editState.originalPicture, captureOverlay()->snippet);
    const QRect changed = differingArea(shown, captureOverlay()->snippet);
    ASSERT_FALSE(changed.isEmpty());
    // Contained, not equal: the glyphs need not reach the edges of the text's box.
    EXPECT_TRUE(StampedProgram::stampBox({300, 100}).contains(changed));
    bool red = false;
    // QRect's bottom() and right() are the last row and column inside, hence <= in both loops.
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
    // The text is wider than 30 pixels, so its box begins left of the picture and just its right
    // part can be seen.
    EXPECT_LT(box.left(), 0);
    const QRect changed = differingArea(named<ImageView>(viewerWindow(), "snippetView")->picture(),
                                        captureOverlay()->snippet);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(box.contains(changed));
}

TEST(TimeStamp, AColourThatIsNoColourGoesToTheErrorBoxAndTheSnippetStays) {
    StampedProgram program;
    // Overrides the valid colour that the constructor put in.
    program.windows->options().edit(
        [](settings::OptionState& s) { s.stamp.color = QStringLiteral("keineFarbe"); });
    program.drag({100, 100}, {200, 150});
    ASSERT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(program.errorBoxes.front().contains("keineFarbe"));
    EXPECT_TRUE(viewerWindow()->isVisible());
    // The picture must be entirely bare, without a half-drawn stamp.
    EXPECT_TRUE(holdsPattern(named<ImageView>(viewerWindow(), "snippetView")->picture(),
                             QRect(100, 100, 100, 50)));
    // The failed stamp must not keep the cut from the clipboard.
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "snippetView")->picture().image());
}

TEST(ClipboardOption, EachCutGoesToTheClipboardOnlyWhenTicked) {
    for (bool ticked : {true, false}) {
        Program program;
        setOption(&settings::OptionState::clipboard, ticked);
        program.drag({10, 10}, {60, 40});
        // Counted on a new program each time, so one write means this one cut.
        EXPECT_EQ(program.fake.clipboardWrites, ticked ? 1 : 0);
    }
}

// Other tests here build on these defaults, such as the ones that expect a bare picture or a
// filled clipboard.
TEST(ClipboardOption, IsTickedAtStart) {
    Program program;
    EXPECT_TRUE(named<controls::FlatCheckBox>(optionsWindow(), "clipboardBox")->checked());
    EXPECT_FALSE(named<controls::FlatCheckBox>(optionsWindow(), "timestampBox")->checked());
}

TEST(Capture, WithoutACompositorNeuCopiesTheScreenWithoutOurWindows) {
    Program program({QRect(0, 0, 1920, 1080)}, false);
    program.drag({10, 10}, {50, 50});
    // The drag hid the main window; it is shown again so that the button has both it and the
    // viewer to take off the screen.
    mainWindow()->show();
    // The fake notes what was on the screen when it was copied.
    bool mainShownAtCopy = true;
    // The flag starts as true, so the test also fails if no copy is taken at all.
    program.fake.onGrab = [&] {
        mainShownAtCopy = mainWindow()->isVisible() || viewerWindow()->isVisible();
    };
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    EXPECT_FALSE(mainShownAtCopy);
    // Hiding it was for the copy; afterwards it must be back.
    EXPECT_TRUE(mainWindow()->isVisible());
}
