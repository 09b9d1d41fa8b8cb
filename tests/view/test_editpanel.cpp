/*
 * Drives the viewer's edit panel from opening to closing: tools, pen settings, undo and redo,
 * restore, tone preview and folding. EditProgram starts the program, takes a snippet of a known
 * screen picture and hands out the panel; a test then opens editing through editAction and draws
 * with mouse events. Most drawing checks take a copy of the picture before the stroke and compare
 * it with the picture afterwards, pixel by pixel.
 */
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "capture/CaptureOverlay.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/ImageView.h"
#include "controls/RingPanel.h"
#include "options/OptionsWindow.h"
#include "support/Named.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/EditPanel.h"
#include "view/TonePanel.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Red and green stay below 200 and blue is 100, so no pixel equals the pure red or blue the tests
// draw with. A drawn pixel therefore differs from the one it covers.
gfx::Bitmap pattern(int w, int h) {
    gfx::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, gfx::rgb(x % 200, y % 200, 100));
    return b;
}

// Asks whether the widget would be visible if the viewer were, so the answer does not depend on
// the viewer itself being on screen.
bool shown(const QWidget* w) {
    return w->isVisibleTo(viewerWindow());
}

// The program with a 100 x 60 snippet of a patterned screen in the viewer,
// a settings folder of its own, and optionally a settings file.
struct EditProgram : Program {
    // The windows already exist when this body runs, since the Program base is built first. The
    // screen picture must be set before the drag that captures it, and the settings file must be
    // there before a test opens the panel.
    explicit EditProgram(const QByteArray* settings = nullptr, double ratio = 1) {
        fake.setDevicePixelRatio(ratio);
        // The screen picture is in device pixels, so a ratio of 2 needs 3840 x 2160.
        fake.setScreenImage(
            pattern(static_cast<int>(1920 * ratio), static_cast<int>(1080 * ratio)));
        fake.appData = home.file("config");
        if (settings) {
            // QFile creates a file but not the folders above it. The file closes at the end of
            // this block, so its content is on disk before the capture.
            QDir().mkpath(QFileInfo(settingsFile()).path());
            QFile f(settingsFile());
            f.open(QIODevice::WriteOnly);
            f.write(*settings);
        }
        // Captures x 10 to 110 and y 10 to 70, which is 100 x 60 at ratio 1.
        drag({10, 10}, {110, 70});
        edit = named<EditPanel>(viewerWindow(), "editPanel");
    }
    QString settingsFile() const { return home.file("config/Bildfang/Settings/Settings.ini"); }
    // Hands out the view's own picture, which later strokes change. A test that needs an earlier
    // state has to copy it into a Bitmap.
    gfx::Bitmap& picture() { return named<ImageView>(viewerWindow(), "snippetView")->picture(); }

    // A drag over the picture, at picture pixels.
    void stroke(const QVector<QPoint>& pixels) {
        QVector<QPoint> screen;
        // The view maps logical positions, which match picture pixels at ratio 1. At ratio 2 the
        // points given are half the device pixel numbers.
        for (const QPoint& p : pixels)
            screen << named<ImageView>(viewerWindow(), "snippetView")->mapToGlobal(p);
        mouse(named<ImageView>(viewerWindow(), "snippetView"), screen, Qt::LeftButton);
    }
    void click(QWidget* control) {
        mouse(control, {control->mapToGlobal(control->rect().center())}, Qt::LeftButton);
    }

    TempDir home;
    EditPanel* edit;
};

// A pen one pixel wide makes the set of changed pixels exactly predictable.
const QByteArray kRedPen = "[MainSettings]\r\nPenColor=clRed\r\nPenSize=1\r\n";

// The one-pixel outline of a rectangle: its edge pixels.
std::set<std::pair<int, int>> outlineOf(const QRect& r) {
    std::set<std::pair<int, int>> out;
    // QRect's right and bottom are the last pixels inside: QRect(10, 10, 20, 10) runs from x 10 to
    // 29 and y 10 to 19. Corners are inserted twice, and the set keeps one.
    for (int x = r.left(); x <= r.right(); ++x)
        out.insert({{x, r.top()}, {x, r.bottom()}});
    for (int y = r.top(); y <= r.bottom(); ++y)
        out.insert({{r.left(), y}, {r.right(), y}});
    return out;
}

// The pixels that differ between two pictures of equal size.
std::set<std::pair<int, int>> changed(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    // The pairs sort by x and then by y, so the first entry is the topmost of the leftmost pixels
    // and the last the lowest of the rightmost.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.image().pixel(x, y) != b.image().pixel(x, y))
                out.insert({x, y});
    return out;
}

// For calling the panel's handlers directly. Widget and device position are equal here, which
// holds at ratio 1.
MouseArgs at(int x, int y) {
    MouseArgs a;
    a.button = Qt::LeftButton;
    a.buttons = Qt::LeftButton;
    a.pos = a.devicePos = {x, y};
    return a;
}

} // namespace

// The pen width is held to at most 20, so a stored 99 opens as 20, and text that is no number
// gives 2. The colour $00FF0000 is blue because the high byte of the three holds blue.
TEST(EditPanelOpen, ChoosesTheRectangleAndReadsThePenFromTheSettingsFile) {
    struct Case {
        const char* file; // null: no settings file
        gfx::ColorValue color;
        int width;
    } cases[] = {
        {nullptr, gfx::clBtnFace, 2},
        {"[MainSettings]\r\nPenColor=clRed\r\nPenSize=5\r\n", gfx::clRed, 5},
        {"[MainSettings]\r\nPenColor=$00FF0000\r\nPenSize=99\r\n", gfx::clBlue, 20},
        {"[MainSettings]\r\nPenSize=thick\r\n", gfx::clBtnFace, 2},
    };
    for (const Case& c : cases) {
        const QByteArray content = c.file ? QByteArray(c.file) : QByteArray();
        EditProgram program(c.file ? &content : nullptr);
        named<QAction>(viewerWindow(), "editAction")->trigger();
        EXPECT_TRUE(shown(named<controls::RingPanel>(viewerWindow(), "editFrame")));
        EXPECT_EQ(named<controls::RingPanel>(viewerWindow(), "editFrame")->size(), QSize(576, 95));
        // Centred in the client area: 288 is half of the panel's width of 576.
        EXPECT_EQ(named<controls::RingPanel>(viewerWindow(), "editFrame")->x(),
                  named<QWidget>(viewerWindow(), "clientArea")->width() / 2 - 288);
        EXPECT_TRUE(viewerWindow()->editState.editMode && viewerWindow()->editState.toolActive);
        EXPECT_EQ(program.edit->currentTool, EditTool::Rectangle);
        EXPECT_EQ(named<ImageView>(viewerWindow(), "snippetView")->cursor().shape(),
                  Qt::CrossCursor);
        EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")) ||
                     shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));
        EXPECT_EQ(viewerWindow()->minimumSize(), viewerWindow()->maximumSize())
            << "not resizable while editing";
        EXPECT_EQ(program.edit->pen.color, c.color);
        EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "colorButton")->color(), c.color);
        EXPECT_EQ(named<QSpinBox>(viewerWindow(), "penWidthBox")->value(), c.width);
        EXPECT_TRUE(program.errorBoxes.isEmpty());
    }
}

TEST(EditPanelOpen, ABadStoredColourIsReportedWithThePanelOpenAndThePenAsItWas) {
    const QByteArray file = "[MainSettings]\r\nPenColor=clNoSuchColour\r\nPenSize=7\r\n";
    EditProgram program(&file);
    // Green is neither the stored text nor the default, so finding it afterwards shows that the
    // failed read left the pen alone. The stored width 7 is not taken over either, and the box
    // still says 2.
    program.edit->pen.color = gfx::clGreen;
    named<QAction>(viewerWindow(), "editAction")->trigger();
    EXPECT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(shown(named<controls::RingPanel>(viewerWindow(), "editFrame")));
    EXPECT_EQ(program.edit->currentTool, EditTool::Rectangle);
    EXPECT_EQ(program.edit->pen.color, gfx::clGreen);
    EXPECT_EQ(named<QSpinBox>(viewerWindow(), "penWidthBox")->value(), 2);
}

TEST(EditPanelOpen, ReopeningAfterTheRectangleButtonWasClickedStillDraws) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.click(named<controls::FlatButton>(viewerWindow(), "penButton")); // pen
    program.click(named<controls::FlatButton>(
        viewerWindow(), "rectangleButton")); // rectangle, which stays switched on
    program.edit->onCloseClicked();
    // The rectangle button is a switch that is still on at this point. Opening the panel must
    // leave the rectangle in hand and not toggle it off, or the stroke below would draw nothing.
    named<QAction>(viewerWindow(), "editAction")->trigger();
    EXPECT_EQ(program.edit->currentTool, EditTool::Rectangle);
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {20, 20}});
    EXPECT_FALSE(changed(before, program.picture()).empty());
    // A click on the switched-on button puts the tool down.
    program.click(named<controls::FlatButton>(viewerWindow(), "rectangleButton"));
    EXPECT_FALSE(viewerWindow()->editState.toolActive);
    EXPECT_EQ(program.edit->currentTool, EditTool::None);
}

TEST(EditStrokes, RectangleRubberBandsAndLeavesOnlyTheLastOutline) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    const gfx::Bitmap before = program.picture();
    // The drag grows to (60, 50) and shrinks back to (30, 20). The larger outline has to be taken
    // out of the picture again, pixel for pixel, before the smaller one is drawn.
    program.stroke({{10, 10}, {60, 50}, {30, 20}});
    // The end point lies outside the shape: from (10, 10) to (30, 20) the outline covers x 10 to
    // 29 and y 10 to 19, hence 20 x 10.
    const std::set<std::pair<int, int>> outline = outlineOf(QRect(10, 10, 20, 10));
    EXPECT_EQ(changed(before, program.picture()), outline);
    for (const auto& [x, y] : outline)
        EXPECT_EQ(program.picture().pixel(x, y), gfx::clRed);
    EXPECT_TRUE(shown(named<controls::RingPanel>(viewerWindow(), "editFrame")))
        << "back after the stroke";
    EXPECT_EQ(program.edit->historyCount(), 1);
}

TEST(EditStrokes, OnAHighDensityScreenTheMouseMeetsTheDevicePixelsUnderIt) {
    EditProgram program(&kRedPen, 2);
    ASSERT_EQ(program.picture().width(), 200);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {15, 10}}); // logical positions on the image control
    // Positions double at ratio 2: the press at (5, 5) lands on pixel (10, 10) and the release at
    // (15, 10) on (30, 20). With the end left out, the last pixel drawn is (29, 19).
    const auto dots = changed(before, program.picture());
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(*dots.begin(), std::make_pair(10, 10));
    EXPECT_EQ(*dots.rbegin(), std::make_pair(29, 19));
}

TEST(EditStrokes, EllipseWithAWidePenFromTheSpinBox) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.click(named<controls::FlatButton>(viewerWindow(), "ellipseButton"));
    EXPECT_EQ(program.edit->currentTool, EditTool::Ellipse);
    named<QSpinBox>(viewerWindow(), "penWidthBox")->setValue(3);
    // The expected picture is drawn by Canvas itself on a copy taken before the stroke, so the
    // test checks which shape, pen and corners the panel uses and not how an ellipse is
    // rasterised.
    gfx::Bitmap expected = program.picture().copy(QRect(0, 0, 100, 60));
    gfx::Canvas canvas(expected);
    canvas.pen = {gfx::clRed, 3};
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.ellipse(10, 10, 40, 30);
    program.stroke({{10, 10}, {70, 55}, {40, 30}});
    EXPECT_EQ(program.picture(), expected);
}

TEST(EditStrokes, PenDrawsFreeHandAndStraightWhileCtrlIsHeld) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.click(named<controls::FlatButton>(viewerWindow(), "penButton"));
    ASSERT_EQ(program.edit->currentTool, EditTool::Pen);
    gfx::Bitmap before = program.picture();

    // Free hand: each line leaves out its end point, which the next starts on.
    program.stroke({{5, 5}, {20, 5}, {20, 15}});
    // The first line covers x 5 to 19 at y 5, the second starts on (20, 5) and ends at y 14. The
    // corner pixel thus comes from the second line.
    std::set<std::pair<int, int>> line;
    for (int x = 5; x <= 20; ++x)
        line.insert({x, 5});
    for (int y = 5; y <= 14; ++y)
        line.insert({20, y});
    EXPECT_EQ(changed(before, program.picture()), line);

    // With Ctrl: one straight line from the press point, the detours gone.
    before = program.picture();
    // The panel learns about Ctrl from the platform; the mouse events sent by stroke carry no
    // modifiers.
    program.fake.ctrl = true;
    program.stroke({{5, 30}, {40, 50}, {25, 30}});
    line.clear();
    // From (5, 30) to the last position (25, 30), end left out. The way through (40, 50) must
    // leave no pixel behind.
    for (int x = 5; x <= 24; ++x)
        line.insert({x, 30});
    EXPECT_EQ(changed(before, program.picture()), line);

    // Ctrl let go in mid-drag: free hand on from the line's end.
    before = program.picture();
    // The handlers are called directly because Ctrl has to change between two moves of one stroke.
    // It is still held here from the part above.
    program.edit->onPress(at(60, 10));
    program.edit->onMove(at(70, 10));
    program.fake.ctrl = false;
    program.edit->onMove(at(70, 20));
    program.edit->onRelease(at(70, 20));
    line.clear();
    // The straight part covers x 60 to 69 while Ctrl is held; the free-hand part goes on from (70,
    // 10) down to y 19.
    for (int x = 60; x <= 69; ++x)
        line.insert({x, 10});
    for (int y = 10; y <= 19; ++y)
        line.insert({70, y});
    EXPECT_EQ(changed(before, program.picture()), line);

    // Ctrl held at the press and let go before moving: free hand from the
    // press point, not from where the last line ended.
    before = program.picture();
    program.fake.ctrl = true;
    program.edit->onPress(at(50, 40));
    program.fake.ctrl = false;
    program.edit->onMove(at(55, 40));
    program.edit->onRelease(at(55, 40));
    line = {{50, 40}, {51, 40}, {52, 40}, {53, 40}, {54, 40}};
    EXPECT_EQ(changed(before, program.picture()), line);
}

TEST(EditHistoryButtons, StepBackAndForwardShowTheStatesAndTheRightButtons) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    EditPanel& e = *program.edit;
    const gfx::Bitmap untouched = program.picture();
    program.stroke({{5, 5}, {30, 30}});
    const gfx::Bitmap one = program.picture();
    // Stepping back over the only stroke reaches the start, so undo disappears and redo appears in
    // its place.
    named<controls::FlatButton>(viewerWindow(), "undoButton")->click();
    EXPECT_EQ(program.picture(), untouched);
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")));
    EXPECT_TRUE(shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));
    named<controls::FlatButton>(viewerWindow(), "redoButton")->click();
    EXPECT_EQ(program.picture(), one);
    EXPECT_TRUE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")));
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));

    // The next stroke starts from the state stepped to.
    named<controls::FlatButton>(viewerWindow(), "undoButton")->click();
    program.stroke({{50, 5}, {70, 30}});
    // (5, 5) is a corner of the rectangle stepped away from. It must not come back with the new
    // stroke, which replaces the old state: the count is 1 again and there is nothing to redo.
    EXPECT_EQ(changed(untouched, program.picture()).count({5, 5}), 0u);
    EXPECT_EQ(e.historyCount(), 1);
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));
}

TEST(EditHistoryButtons, FiftyStatesAtMostAndTheFiftyFirstStrokeStaysUnrecorded) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    EditPanel& e = *program.edit;
    QVector<gfx::Bitmap> states{program.picture()};
    for (int k = 1; k <= 51; ++k) {
        // The modulo keeps the strokes inside the 60 rows: y starts at most at 39 and ends at 49.
        // x reaches 61 of 100. After the loop, states[k] is the picture after stroke k.
        program.stroke({{k, k % 40}, {k + 10, k % 40 + 10}});
        states << program.picture();
    }
    EXPECT_EQ(e.historyCount(), 50);
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));
    EXPECT_TRUE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")));
    // The history stands at state 50 although the picture shows 51 strokes. Undo therefore goes to
    // states[49] and redo returns to states[50]; the fifty-first stroke is gone.
    named<controls::FlatButton>(viewerWindow(), "undoButton")->click();
    EXPECT_EQ(program.picture(), states[49]);
    named<controls::FlatButton>(viewerWindow(), "redoButton")->click();
    EXPECT_EQ(program.picture(), states[50]);
    // A click without a move records a state equal to the one before.
    program.edit->restoreOriginal();
    // restoreOriginal has emptied the history, so this click is state 1. Press and release without
    // a move draw nothing, yet the state is recorded with an empty rectangle.
    program.stroke({{20, 20}});
    EXPECT_EQ(e.historyCount(), 1);
    EXPECT_TRUE(e.history.changedRect(1).isEmpty());
}

TEST(EditRestore, BringsBackTheSnippetAsCapturedAndResetsTheTone) {
    EditProgram program(&kRedPen);
    // The option takes effect at a capture, so a second snippet is taken after setting it. Its
    // picture then carries the stamp, while originalPicture stays without it.
    setOption(&settings::OptionState::timestamp, true);
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    program.drag({10, 10}, {110, 70});
    ASSERT_NE(program.picture(), viewerWindow()->editState.originalPicture) << "stamped";
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.stroke({{5, 5}, {30, 30}});
    named<controls::FlatSlider>(viewerWindow(), "slider")->setPosition(40);
    // Moving the knob and telling the tone panel are two separate calls here; the second one is
    // what the preview check below relies on.
    named<TonePanel>(viewerWindow(), "tonePanel")->onSliderMoved(40);
    ASSERT_TRUE(shown(named<ImageView>(viewerWindow(), "previewView")));

    named<controls::FlatButton>(viewerWindow(), "restoreButton")->click();
    // Restoring goes back to the capture without its stamp, further than undoing the stroke would
    // need. The tool stays in hand, so drawing can go on at once.
    EXPECT_EQ(program.picture(), viewerWindow()->editState.originalPicture);
    EXPECT_FALSE(shown(named<ImageView>(viewerWindow(), "previewView")));
    EXPECT_EQ(program.edit->historyCount(), 0);
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")) ||
                 shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));
    EXPECT_EQ(named<controls::FlatSlider>(viewerWindow(), "slider")->position(), 0);
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "valueLabel")->caption(), "Neutral");
    EXPECT_TRUE(viewerWindow()->editState.toolActive);
}

TEST(EditColour, ChosenColourDrawsAndIsStoredOnlyWhenTheFileExists) {
    for (bool withFile : {true, false}) {
        EditProgram program(withFile ? &kRedPen : nullptr);
        named<QAction>(viewerWindow(), "editAction")->trigger();
        // Stands in for the colour dialog: it receives a colour and returns the chosen one, or
        // nullopt for a cancelled dialog.
        program.edit->colorDialog.answer = [](gfx::ColorValue) { return gfx::clBlue; };
        named<QSpinBox>(viewerWindow(), "penWidthBox")->setValue(4);
        named<controls::FlatButton>(viewerWindow(), "colorButton")->click();
        EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "colorButton")->color(), gfx::clBlue);
        // The width is stored together with the colour when the colour is chosen. It was 4 then,
        // so the file must say 4 although the pen is 1 wide by the time of the stroke.
        named<QSpinBox>(viewerWindow(), "penWidthBox")->setValue(1);
        program.stroke({{5, 5}, {30, 30}});
        EXPECT_EQ(program.picture().pixel(5, 5), gfx::clBlue);
        QFile file(program.settingsFile());
        // Choosing a colour updates an existing settings file but must not create one.
        EXPECT_EQ(file.exists(), withFile);
        if (withFile) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            EXPECT_TRUE(content.contains("PenColor=clBlue")) << content.constData();
            EXPECT_TRUE(content.contains("PenSize=4")) << content.constData();
        }
    }
}

TEST(EditColour, CancellingChangesNothing) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.edit->colorDialog.answer = [](gfx::ColorValue) { return std::nullopt; };
    named<controls::FlatButton>(viewerWindow(), "colorButton")->click();
    EXPECT_EQ(program.edit->pen.color, gfx::clRed);
}

TEST(EditClose, AfterClosingDragsDrawNothingAndADoubleClickCopies) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    named<controls::FlatButton>(viewerWindow(), "closeButton")->click();
    EXPECT_FALSE(shown(named<controls::RingPanel>(viewerWindow(), "editFrame")));
    // While editing, equal minimum and maximum sizes fix the window; once they differ, it can be
    // resized again.
    EXPECT_NE(viewerWindow()->minimumSize(), viewerWindow()->maximumSize());
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {30, 30}});
    EXPECT_EQ(program.picture(), before);
    EXPECT_EQ(program.edit->historyCount(), 0);
    // Compared as a difference, because the clipboard may have been written to before this point.
    const int writes = program.fake.clipboardWrites;
    viewerWindow()->onDoubleClick();
    EXPECT_EQ(program.fake.clipboardWrites, writes + 1);
}

TEST(EditPreview, APressOnThePreviewOnlyRemovesIt) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    named<TonePanel>(viewerWindow(), "tonePanel")->onSliderMoved(50);
    ASSERT_TRUE(shown(named<ImageView>(viewerWindow(), "previewView")));
    const gfx::Bitmap before = program.picture();
    QVector<QPoint> path{
        named<ImageView>(viewerWindow(), "previewView")->mapToGlobal(QPoint(5, 5)),
        named<ImageView>(viewerWindow(), "previewView")->mapToGlobal(QPoint(30, 30))};
    // The whole drag goes to the preview, even after the press has hidden it. On the snippet view
    // the same path would have drawn a rectangle and recorded a state.
    program.mouse(named<ImageView>(viewerWindow(), "previewView"), path, Qt::LeftButton);
    EXPECT_FALSE(shown(named<ImageView>(viewerWindow(), "previewView")));
    EXPECT_EQ(program.picture(), before);
    EXPECT_EQ(program.edit->historyCount(), 0);
}

TEST(EditNewSnippet, StartsTheHistoryOverAndKeepsTheStampUnderTheNextStroke) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.stroke({{5, 5}, {30, 30}});
    program.stroke({{6, 6}, {31, 31}});
    // Set between the strokes and the new capture, so the second snippet is stamped and the
    // history has two old states to forget.
    setOption(&settings::OptionState::timestamp, true);
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    program.drag({300, 200}, {420, 280});
    EXPECT_EQ(program.edit->historyCount(), 0);
    EXPECT_FALSE(shown(named<controls::FlatButton>(viewerWindow(), "undoButton")) ||
                 shown(named<controls::FlatButton>(viewerWindow(), "redoButton")));

    const gfx::Bitmap stamped = program.picture();
    ASSERT_NE(stamped, viewerWindow()->editState.originalPicture);
    program.stroke({{5, 5}, {20, 15}});
    // The stroke covers x 5 to 19 and y 5 to 14. A changed pixel outside would mean that the
    // stroke was drawn on the unstamped original and had wiped out the stamp.
    for (const auto& [x, y] : changed(stamped, program.picture()))
        EXPECT_TRUE(QRect(5, 5, 15, 10).contains(x, y)) << x << "," << y;
    // The history starts at the picture as captured, so the first state holds the stamp and the
    // stroke together. One undo removes both.
    named<controls::FlatButton>(viewerWindow(), "undoButton")->click();
    EXPECT_EQ(program.picture(), viewerWindow()->editState.originalPicture);
}

TEST(EditFold, MovesThePanelToTheImageBottomAndBack) {
    EditProgram program(&kRedPen);
    // A picture taller than the panel, or both moves go down.
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    program.drag({10, 10}, {410, 310});
    viewerWindow()->move(200, 100);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    const QRect image = named<ImageView>(viewerWindow(), "snippetView")->geometry();
    named<controls::FlatButton>(viewerWindow(), "foldButton")->click();
    // bottom() is the last row inside the image, so one is added before taking off the panel's
    // height of 95. For an image on rows 0 to 299 the panel starts at 205 and ends flush with it.
    EXPECT_EQ(named<controls::RingPanel>(viewerWindow(), "editFrame")->y(),
              image.bottom() + 1 - 95);
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "foldButton")->caption(), "5");
    named<controls::FlatButton>(viewerWindow(), "foldButton")->click();
    EXPECT_EQ(named<controls::RingPanel>(viewerWindow(), "editFrame")->y(), image.top());
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "foldButton")->caption(), "6");
}

namespace {

// One mouse event at a picture pixel of the snippet view.
void sendAt(QEvent::Type type, const QPoint& pixel, Qt::MouseButton button, Qt::MouseButtons held) {
    // Sends a single event, so a test can choose its own order of buttons, unlike the fixed press,
    // moves and release of mouse(). The pixel is used as the widget position too, which fits ratio
    // 1.
    ImageView* view = named<ImageView>(viewerWindow(), "snippetView");
    QMouseEvent event(type, QPointF(pixel), QPointF(view->mapToGlobal(pixel)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

} // namespace

TEST(EditStrokes, AStrokeBegunWithTheSecondPressOfADoubleClickDraws) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.click(named<controls::FlatButton>(viewerWindow(), "penButton"));
    program.stroke({{5, 5}, {6, 5}});
    const gfx::Bitmap before = program.picture();
    // Qt turns a press soon after a click at the same place into a double click.
    sendAt(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // No plain press comes before this move, so the double click itself has to begin the stroke.
    // The line runs down x = 5 from y 5 to 40 and passes the pixel (5, 30) checked below.
    sendAt(QEvent::MouseMove, {5, 40}, Qt::NoButton, Qt::LeftButton);
    sendAt(QEvent::MouseButtonRelease, {5, 40}, Qt::LeftButton, Qt::NoButton);
    const auto drawn = changed(before, program.picture());
    EXPECT_TRUE(drawn.count({5, 30})) << "the stroke is in the picture";
    // One state from the short stroke before and one from this one.
    EXPECT_EQ(program.edit->historyCount(), 2);
    EXPECT_EQ(program.fake.clipboardWrites, 1)
        << "the open panel keeps the double click from copying";
}

TEST(EditStrokes, ASecondButtonDuringARectangleLeavesOneRectangle) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    const gfx::Bitmap before = program.picture();
    sendAt(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    sendAt(QEvent::MouseMove, {50, 40}, Qt::NoButton, Qt::LeftButton);
    // The right button goes down and up while the left is still held. If that press began a new
    // stroke, the rectangle would start at (50, 40); if its release ended the first one, a second
    // outline or state would be left.
    sendAt(QEvent::MouseButtonPress, {50, 40}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    sendAt(QEvent::MouseButtonRelease, {50, 40}, Qt::RightButton, Qt::LeftButton);
    sendAt(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    sendAt(QEvent::MouseButtonRelease, {30, 20}, Qt::LeftButton, Qt::NoButton);
    // Still anchored at the left button's press: (10, 10) to (30, 20) with the end left out.
    const std::set<std::pair<int, int>> outline = outlineOf(QRect(10, 10, 20, 10));
    EXPECT_EQ(changed(before, program.picture()), outline);
    EXPECT_EQ(program.edit->historyCount(), 1);
}

TEST(EditPanelOpen, AfterANewCaptureTheRectangleIsTheToolInHandAndLooksIt) {
    EditProgram program(&kRedPen);
    named<QAction>(viewerWindow(), "editAction")->trigger();
    program.click(named<controls::FlatButton>(viewerWindow(), "penButton"));
    ASSERT_TRUE(named<controls::FlatButton>(viewerWindow(), "penButton")->active());
    // The capture starts while the panel is open with the pen chosen, so the pen's switched-on
    // look has to be cleared along with the tool.
    named<QAction>(viewerWindow(), "newCaptureAction")->trigger();
    program.drag({300, 200}, {420, 280});
    named<QAction>(viewerWindow(), "editAction")->trigger();
    EXPECT_EQ(program.edit->currentTool, EditTool::Rectangle);
    // The look of all three tool buttons is checked as well as currentTool, since the two could
    // disagree.
    EXPECT_TRUE(named<controls::FlatButton>(viewerWindow(), "rectangleButton")->active());
    EXPECT_FALSE(named<controls::FlatButton>(viewerWindow(), "penButton")->active());
    EXPECT_FALSE(named<controls::FlatButton>(viewerWindow(), "ellipseButton")->active());
    // The pen button, clicked now, chooses the pen.
    program.click(named<controls::FlatButton>(viewerWindow(), "penButton"));
    // Had the pen button stayed switched on inside, this click would have put the tool down and
    // left none in hand.
    EXPECT_EQ(program.edit->currentTool, EditTool::Pen);
    EXPECT_TRUE(viewerWindow()->editState.toolActive);
}
