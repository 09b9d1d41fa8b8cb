/*
 * Tests the viewer window from outside: actions, buttons and views are looked up by name under
 * viewerWindow(), triggered, and judged by what the fake platform recorded and which error boxes
 * came up. A program object has to exist before the window is used, and its drag supplies the
 * picture that is copied, exported, centred or scrolled. Failures are switched on in the fake
 * after that capture, so they hit only the action under test. The scroll rule is also checked on
 * its own, as plain arithmetic on sizes without a window.
 */
#include "app/AppWindows.h"
#include "capture/CaptureOverlay.h"
#include "controls/FlatButton.h"
#include "controls/ImageView.h"
#include "controls/RingPanel.h"
#include "platform/ProgramEnd.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/ScrollRule.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A viewer holding a 40 x 30 snippet cut at (10, 10).
struct ViewerProgram : Program {
    // The end point is exclusive: 50 - 10 = 40 columns and 40 - 10 = 30 rows. The finished capture
    // copies itself to the clipboard, which is the first of the clipboardWrites counted in the
    // tests.
    ViewerProgram() { drag({10, 10}, {50, 40}); }
};

gfx::Bitmap solid(int w, int h, gfx::ColorValue c) {
    gfx::Bitmap b(w, h);
    b.image().fill(gfx::toQColor(c));
    return b;
}

} // namespace

TEST(ViewerCopy, PutsTheCurrentPictureOnTheClipboardWithAConfirmation) {
    ViewerProgram program;
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "snippetView")->picture().image());
    EXPECT_TRUE(
        named<controls::FlatButton>(viewerWindow(), "noticeButton")->isVisibleTo(viewerWindow()));
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "noticeButton")->caption(),
              "Bild wurde kopiert");
    // 150 ms past the confirmation's one second, as slack for the timer.
    runEventsFor(1150);
    EXPECT_FALSE(
        named<controls::FlatButton>(viewerWindow(), "noticeButton")->isVisibleTo(viewerWindow()));
    // The about display shows the same button, so the confirmation's text must not stay in it
    // after the second is over.
    EXPECT_NE(named<controls::FlatButton>(viewerWindow(), "noticeButton")->caption(),
              "Bild wurde kopiert");

    // With the tone preview showing, the preview is the current picture.
    named<ImageView>(viewerWindow(), "previewView")->setPicture(solid(40, 30, gfx::clRed));
    // The preview has to be visible as well as filled: which picture counts as current depends on
    // it showing.
    named<ImageView>(viewerWindow(), "previewView")->show();
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "previewView")->picture().image());
}

TEST(ViewerCopy, ASecondCopyDoesNotExtendTheConfirmation) {
    ViewerProgram program;
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    // The second copy falls inside the first one's second. The check comes at 600 + 550 = 1150 ms:
    // a confirmation that ended at 1000 is gone, one restarted at 600 would stay until 1600.
    runEventsFor(600);
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    EXPECT_EQ(program.fake.clipboardWrites, 3); // the capture's own and two copies
    runEventsFor(550);
    EXPECT_FALSE(
        named<controls::FlatButton>(viewerWindow(), "noticeButton")->isVisibleTo(viewerWindow()))
        << "gone one second after the first copy";
}

TEST(ViewerCopy, AFailingClipboardReachesTheErrorBox) {
    ViewerProgram program;
    // Switched on after the constructor, since the capture writes to the clipboard too; the one
    // error box is then the copy action's.
    program.fake.clipboardFails = true;
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    EXPECT_EQ(program.errorBoxes.size(), 1);
}

TEST(ViewerAbout, ShowsForTwoSecondsAndACopyInsideIt) {
    ViewerProgram program;
    named<QAction>(viewerWindow(), "aboutAction")->trigger();
    for (auto* b : {named<controls::FlatButton>(viewerWindow(), "noticeButton"),
                    named<controls::FlatButton>(viewerWindow(), "versionButton"),
                    named<controls::FlatButton>(viewerWindow(), "downloadButton"),
                    named<controls::FlatButton>(viewerWindow(), "socialButton")})
        EXPECT_TRUE(b->isVisibleTo(viewerWindow()));
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "versionButton")->caption(),
              "Version 2.31");
    // Times from the first trigger: second trigger and copy at 500 ms, confirmation over at 1500,
    // first check at 1650, about display over at 2000, last check at 2150. Had the second trigger
    // restarted the display, it would last until 2500 and the last check would fail.
    runEventsFor(500);
    named<QAction>(viewerWindow(), "aboutAction")->trigger(); // does not restart the two seconds
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    runEventsFor(1150);
    // The copy's confirmation went after its second; the others stay.
    EXPECT_FALSE(
        named<controls::FlatButton>(viewerWindow(), "noticeButton")->isVisibleTo(viewerWindow()));
    EXPECT_TRUE(
        named<controls::FlatButton>(viewerWindow(), "versionButton")->isVisibleTo(viewerWindow()));
    runEventsFor(500);
    for (auto* b : {named<controls::FlatButton>(viewerWindow(), "noticeButton"),
                    named<controls::FlatButton>(viewerWindow(), "versionButton"),
                    named<controls::FlatButton>(viewerWindow(), "downloadButton"),
                    named<controls::FlatButton>(viewerWindow(), "socialButton")})
        EXPECT_FALSE(b->isVisibleTo(viewerWindow()));
}

TEST(ViewerAbout, ButtonsOpenTheirPagesOrSayWhichFailed) {
    ViewerProgram program;
    named<controls::FlatButton>(viewerWindow(), "downloadButton")->click();
    named<controls::FlatButton>(viewerWindow(), "socialButton")->click();
    EXPECT_EQ(program.fake.openedUrls.size(), 2);
    EXPECT_TRUE(program.errorBoxes.isEmpty());

    // The two clicks before this one succeeded without a box, so the single box expected next
    // comes from the failing click.
    program.fake.openFails = true;
    named<controls::FlatButton>(viewerWindow(), "downloadButton")->click();
    // ASSERT rather than EXPECT: it leaves the test on a wrong count, so errorBoxes[0] is not read
    // from an empty list.
    ASSERT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(program.errorBoxes[0].contains("„" + program.fake.openedUrls.last() + "“"))
        << program.errorBoxes[0].toStdString();
}

TEST(ViewerDoubleClick, CopiesOnlyWhileTheEditPanelIsHidden) {
    ViewerProgram program;
    named<controls::RingPanel>(viewerWindow(), "editFrame")->show();
    // Called directly, so this covers the decision to copy and not the mouse event that leads to
    // it.
    viewerWindow()->onDoubleClick();
    EXPECT_EQ(program.fake.clipboardWrites, 1); // only the capture's own copy
    named<controls::RingPanel>(viewerWindow(), "editFrame")->hide();
    viewerWindow()->onDoubleClick();
    EXPECT_EQ(program.fake.clipboardWrites, 2);
}

TEST(ViewerExport, PastesTheCurrentPictureIntoThePaintProgram) {
    ViewerProgram program;
    // With a window already there the export need not wait out its bound; the id 77 has to come
    // back in activated.
    program.fake.windows["kolourpaint"] = 77;
    named<QAction>(viewerWindow(), "exportAction")->trigger();
    EXPECT_EQ(program.fake.startedPrograms, QStringList{"kolourpaint"});
    EXPECT_EQ(program.fake.activated, QVector<platform::WindowId>{77});
    EXPECT_EQ(program.fake.pastes, 1);
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "snippetView")->picture().image());
    EXPECT_TRUE(program.errorBoxes.isEmpty());
}

TEST(ViewerExport, EachFailureIsSaidNamingTheProgram) {
    struct Case {
        const char* what;
        // Switches on one failure in the fake, after the capture and before the export.
        std::function<void(platform::FakePlatform&)> arrange;
        const char* said;
        // Start attempts, not successes: a program that is missing is not even tried (0), one that
        // fails to start has been tried once (1).
        int started;
    };
    const Case cases[] = {
        {"not installed", [](auto& f) { f.missingPrograms << "kolourpaint"; }, "nicht installiert",
         0},
        {"does not start", [](auto& f) { f.startFails = true; }, "nicht gestartet", 1},
        {"its window does not get the focus", [](auto& f) { f.activateFails = true; },
         "nicht in das Malprogramm", 1},
    };
    for (const Case& c : cases) {
        // A new program for each case, so that counts begin at zero again and no failure carries
        // over to the next.
        ViewerProgram program;
        // Present in all cases, so that a missing window cannot be what stops the export.
        program.fake.windows["kolourpaint"] = 77;
        c.arrange(program.fake);
        QElapsedTimer timer;
        timer.start();
        named<QAction>(viewerWindow(), "exportAction")->trigger();
        // Below the 300 ms bound of the wait, so an export that waited it out would be noticed.
        EXPECT_LT(timer.elapsed(), 250) << c.what << ": no wait for a window";
        EXPECT_EQ(program.fake.startedPrograms.size(), c.started) << c.what;
        EXPECT_EQ(program.fake.pastes, 0) << c.what;
        // A wrong count ends the whole test here, the remaining cases included.
        ASSERT_EQ(program.errorBoxes.size(), 1) << c.what;
        EXPECT_TRUE(program.errorBoxes[0].contains("„kolourpaint“")) << c.what;
        EXPECT_TRUE(program.errorBoxes[0].contains(c.said)) << program.errorBoxes[0].toStdString();
        // The picture is on the clipboard all the same, for pasting by hand.
        EXPECT_EQ(program.fake.clipboardImage(),
                  named<ImageView>(viewerWindow(), "snippetView")->picture().image());
    }
}

TEST(ViewerExport, TheWaitForItsWindowEndsAtItsBoundOrAtQuit) {
    ViewerProgram program;
    QElapsedTimer timer;
    timer.start();
    named<QAction>(viewerWindow(), "exportAction")
        ->trigger(); // no such window: 300 ms bound in the test
    // The lower limit shows that the wait was used in full; the upper one is wide, to leave room
    // for a slow machine.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(program.fake.pastes, 0);
    ASSERT_EQ(program.errorBoxes.size(), 1);
    // This message also mentions the window class, which sets it apart from the failures where no
    // window was waited for.
    EXPECT_TRUE(program.errorBoxes[0].contains("„kolourpaint“ (Fensterklasse"))
        << program.errorBoxes[0].toStdString();

    timer.restart();
    // Has to be queued before the export, which returns only when its wait is over. It can fire
    // only if the wait keeps handling events; the export then returns soon after 50 ms instead of
    // at 300.
    QTimer::singleShot(50, [] { named<QAction>(viewerWindow(), "quitAction")->trigger(); });
    named<QAction>(viewerWindow(), "exportAction")->trigger();
    EXPECT_LT(timer.elapsed(), 250);
    EXPECT_TRUE(platform::programEnding());
    // Still the one box from the first export: the wait cut short by quitting added none.
    EXPECT_EQ(program.errorBoxes.size(), 1) << "the program's end is no failure";
}

TEST(ViewerResize, KeepsThePictureCentredAndHasAMinimumSize) {
    ViewerProgram program;
    viewerWindow()->resize(900, 500);
    // Lets pending layout work finish before the client area's size is read.
    QCoreApplication::processEvents();
    const QSize client = named<QWidget>(viewerWindow(), "clientArea")->size();
    // 20 and 15 are half of the 40 x 30 picture, so a client area 900 wide puts it at x = 430.
    EXPECT_EQ(named<ImageView>(viewerWindow(), "snippetView")->pos(),
              QPoint(client.width() / 2 - 20, client.height() / 2 - 15));
    // Asks for less than the minimum; the outer size, frame included, stops at 600 x 240.
    viewerWindow()->resize(100, 100);
    EXPECT_EQ(viewerWindow()->frameGeometry().size(), QSize(600, 240));
}

TEST(ViewerScroll, APictureLargerThanTheWindowCanBeScrolledToEveryEdge) {
    // The plain Program, because this test needs a drag of its own, 1900 x 900 instead of 40 x 30.
    Program program;
    // Shrunk to 80 % of the snippet: the picture overhangs on both sides.
    program.drag({0, 0}, {1900, 900});
    ViewerWindow* viewer = viewerWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(named<QScrollBar>(viewer, "horizontalBar")->isVisibleTo(viewer));
    ASSERT_TRUE(named<QScrollBar>(viewer, "verticalBar")->isVisibleTo(viewer));
    const QSize client = named<QWidget>(viewer, "clientArea")->size();
    const QSize picture = named<ImageView>(viewer, "snippetView")->size();
    // Centred as before, at negative offsets.
    EXPECT_EQ(named<ImageView>(viewer, "snippetView")->pos(),
              QPoint(client.width() / 2 - picture.width() / 2,
                     client.height() / 2 - picture.height() / 2));
    // The lowest value puts the picture's top left corner at the client area's, so the first
    // column and row can be seen.
    named<QScrollBar>(viewer, "horizontalBar")->setValue(0);
    named<QScrollBar>(viewer, "verticalBar")->setValue(0);
    EXPECT_EQ(named<ImageView>(viewer, "snippetView")->pos(), QPoint(0, 0));
    // The highest value has to allow for the strip the other bar covers; otherwise the last
    // columns would stay hidden behind it.
    named<QScrollBar>(viewer, "horizontalBar")
        ->setValue(named<QScrollBar>(viewer, "horizontalBar")->maximum());
    named<QScrollBar>(viewer, "verticalBar")
        ->setValue(named<QScrollBar>(viewer, "verticalBar")->maximum());
    // The last column and row end where the bars begin.
    EXPECT_EQ(named<ImageView>(viewer, "snippetView")->geometry().right() + 1,
              named<QScrollBar>(viewer, "verticalBar")->x());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the first row below
    // it.
    EXPECT_EQ(named<ImageView>(viewer, "snippetView")->geometry().bottom() + 1,
              named<QScrollBar>(viewer, "horizontalBar")->y());
    // The preview lies exactly over the snippet and has to move along with it when scrolled.
    EXPECT_EQ(named<ImageView>(viewer, "previewView")->geometry(),
              named<ImageView>(viewer, "snippetView")->geometry());
    // Grown until it fits: no bars, centred.
    viewer->resize(1900, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(named<QScrollBar>(viewer, "horizontalBar")->isVisibleTo(viewer));
    EXPECT_FALSE(named<QScrollBar>(viewer, "verticalBar")->isVisibleTo(viewer));
}

TEST(ScrollRule, BarsWhereThePictureOverhangs) {
    struct Case {
        const char* name;
        QSize client, picture;
        bool horizontal, vertical;
        // How far each bar can move: picture size minus the client area left beside the other bar.
        // For "both", 900 - (600 - 16) = 316 across and 800 - (400 - 16) = 416 down; a direction
        // without a bar has 0.
        QSize range;
        QPoint place; // at the bars' first values: where centring puts it
    } cases[] = {
        {"fits", {600, 400}, {500, 300}, false, false, {0, 0}, {50, 50}},
        {"wider", {600, 400}, {800, 300}, true, false, {200, 0}, {-100, 50}},
        {"taller", {600, 400}, {500, 700}, false, true, {0, 300}, {50, -150}},
        // Fits in width until the vertical bar takes its 16 pixels; then it
        // starts at the left edge, so its right edge can be reached.
        {"the other bar tips it", {600, 400}, {590, 700}, true, true, {6, 316}, {0, -150}},
        {"both", {600, 400}, {900, 800}, true, true, {316, 416}, {-150, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 16 is the thickness of a bar. In "the other bar tips it", 590 fits into 600, but the
        // height 700 calls for a vertical bar; that leaves 584, so a horizontal bar with a range
        // of 6 is needed too.
        const ScrollLayout layout = scrollLayout(c.client, c.picture, 16);
        EXPECT_EQ(layout.horizontal, c.horizontal);
        EXPECT_EQ(layout.vertical, c.vertical);
        EXPECT_EQ(layout.range, c.range);
        // Centring uses the whole client area, bars not deducted: "both" gives 300 - 450 = -150
        // and 200 - 400 = -200. In the tipping case it would give 300 - 295 = 5, but a scrolled
        // picture may not start right of the edge, so 0 is expected.
        EXPECT_EQ(picturePlace(c.client, c.picture, layout, layout.centre), c.place);
    }
}

TEST(ViewerNew, StartsACaptureAndClosesTheEditPanel) {
    ViewerProgram program;
    named<controls::RingPanel>(viewerWindow(), "editFrame")->show();
    // Set by hand, as if a drawing were under way, so that the last check can see the new capture
    // reset all three.
    viewerWindow()->editState.editMode = viewerWindow()->editState.toolActive =
        viewerWindow()->editState.drawing = true;
    named<QAction>(viewerWindow(), "newCaptureAction")->trigger();
    EXPECT_FALSE(viewerWindow()->isVisible());
    EXPECT_TRUE(captureOverlay()->isVisible());
    // Asks about the panel's own state: with the viewer hidden, isVisible() would be false for it
    // even if it had been left open.
    EXPECT_FALSE(
        named<controls::RingPanel>(viewerWindow(), "editFrame")->isVisibleTo(viewerWindow()));
    EXPECT_FALSE(viewerWindow()->editState.editMode || viewerWindow()->editState.toolActive ||
                 viewerWindow()->editState.drawing);
}

TEST(ViewerMenu, CaptionsAndShortcuts) {
    ViewerProgram program;
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {named<QAction>(viewerWindow(), "saveAsAction"), "Speichern unter", ""},
        {named<QAction>(viewerWindow(), "fileQuitAction"), "Beenden", ""},
        {named<QAction>(viewerWindow(), "editAction"), "&Bearbeiten", "Ctrl+B"},
        {named<QAction>(viewerWindow(), "copyAction"), "&Kopieren", "Ctrl+C"},
        {named<QAction>(viewerWindow(), "newCaptureAction"), "&Neu ausschneiden", "Ctrl+N"},
        {named<QAction>(viewerWindow(), "exportAction"), "Exportieren (Paint)", "Ctrl+E"},
        {named<QAction>(viewerWindow(), "optionsAction"), "&Optionen", "Ctrl+O"},
        {named<QAction>(viewerWindow(), "quitAction"), "&Beenden", "Ctrl+X"},
        {named<QAction>(viewerWindow(), "aboutAction"), QT_TR_NOOP("Info ©"), ""},
    };
    for (const Item& item : items) {
        // The captions are UTF-8 bytes, which matters for the © sign; the & marks the mnemonic
        // letter and is part of the text.
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        // toString() uses the portable form by default, so "Ctrl" is expected whatever the
        // system's language; an empty string stands for no shortcut.
        EXPECT_EQ(item.action->shortcut().toString(), item.shortcut);
    }
    EXPECT_EQ(named<QMenu>(viewerWindow(), "fileMenu")->title(), "&Datei");
}
