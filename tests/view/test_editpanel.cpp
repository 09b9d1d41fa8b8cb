#include "app/Windows.h"
#include "app/uMain.h"
#include "capture/uMask.h"
#include "controls/_Button.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "controls/_Slider.h"
#include "settings/uOptionen.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/EditPanel.h"
#include "view/ImageView.h"
#include "view/TonePanel.h"
#include "view/uView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

gfx::Bitmap pattern(int w, int h) {
    gfx::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, gfx::RGB(x % 200, y % 200, 100));
    return b;
}

bool shown(const QWidget* w) { return w->isVisibleTo(frmView); }

// The program with a 100 x 60 snippet of a patterned screen in the viewer,
// a settings folder of its own, and optionally a settings file.
struct EditProgram : Program {
    explicit EditProgram(const QByteArray* settings = nullptr, double ratio = 1) {
        fake.setDevicePixelRatio(ratio);
        fake.setScreenImage(pattern(static_cast<int>(1920 * ratio), static_cast<int>(1080 * ratio)));
        fake.appData = home.file("config");
        if (settings) {
            QDir().mkpath(QFileInfo(settingsFile()).path());
            QFile f(settingsFile());
            f.open(QIODevice::WriteOnly);
            f.write(*settings);
        }
        drag({10, 10}, {110, 70});
        edit = frmView->edit;
    }
    QString settingsFile() const { return home.file("config/Bildfang/Settings/Settings.ini"); }
    gfx::Bitmap& picture() { return frmView->imgSnippet->picture(); }

    // A drag over the picture, at picture pixels.
    void stroke(const QVector<QPoint>& pixels) {
        QVector<QPoint> screen;
        for (const QPoint& p : pixels)
            screen << frmView->imgSnippet->mapToGlobal(p);
        mouse(frmView->imgSnippet, screen, Qt::LeftButton);
    }
    void click(QWidget* control) {
        mouse(control, {control->mapToGlobal(control->rect().center())}, Qt::LeftButton);
    }

    TempDir home;
    EditPanel* edit;
};

const QByteArray kRedPen = "[MainSettings]\r\nPenColor=clRed\r\nPenSize=1\r\n";

// The pixels that differ between two pictures of equal size.
std::set<std::pair<int, int>> changed(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.image().pixel(x, y) != b.image().pixel(x, y))
                out.insert({x, y});
    return out;
}

MouseArgs at(int x, int y) {
    MouseArgs a;
    a.button = Qt::LeftButton;
    a.buttons = Qt::LeftButton;
    a.pos = {x, y};
    return a;
}

} // namespace

TEST(EditPanelOpen, ChoosesTheRectangleAndReadsThePenFromTheSettingsFile) {
    struct Case {
        const char* file; // null: no settings file
        gfx::TColor color;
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
        frmView->Bearbeiten1->trigger();
        EXPECT_TRUE(shown(frmView->pEdit));
        EXPECT_EQ(frmView->pEdit->size(), QSize(576, 95));
        EXPECT_EQ(frmView->pEdit->x(), frmView->client->width() / 2 - 288);
        EXPECT_TRUE(frmView->editMode && frmView->toolActive);
        EXPECT_EQ(program.edit->currentTool, "Viereck");
        EXPECT_EQ(frmView->imgSnippet->cursor().shape(), Qt::CrossCursor);
        EXPECT_FALSE(shown(program.edit->btnPrev) || shown(program.edit->btnNext));
        EXPECT_EQ(frmView->minimumSize(), frmView->maximumSize()) << "not resizable while editing";
        EXPECT_EQ(program.edit->pen.color, c.color);
        EXPECT_EQ(program.edit->btnColor->color(), c.color);
        EXPECT_EQ(program.edit->penW->value(), c.width);
        EXPECT_TRUE(program.errorBoxes.isEmpty());
    }
}

TEST(EditPanelOpen, ABadStoredColourIsReportedWithThePanelOpenAndThePenAsItWas) {
    const QByteArray file = "[MainSettings]\r\nPenColor=clNoSuchColour\r\nPenSize=7\r\n";
    EditProgram program(&file);
    program.edit->pen.color = gfx::clGreen;
    frmView->Bearbeiten1->trigger();
    EXPECT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(shown(frmView->pEdit));
    EXPECT_EQ(program.edit->currentTool, "Viereck");
    EXPECT_EQ(program.edit->pen.color, gfx::clGreen);
    EXPECT_EQ(program.edit->penW->value(), 2);
}

TEST(EditPanelOpen, ReopeningAfterTheRectangleButtonWasClickedStillDraws) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    program.click(program.edit->XButton1); // pen
    program.click(program.edit->btnSquare); // rectangle, which stays switched on
    program.edit->btnCloseEditclick(nullptr);
    frmView->Bearbeiten1->trigger();
    EXPECT_EQ(program.edit->currentTool, "Viereck");
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {20, 20}});
    EXPECT_FALSE(changed(before, program.picture()).empty());
    // A click on the switched-on button puts the tool down.
    program.click(program.edit->btnSquare);
    EXPECT_FALSE(frmView->toolActive);
    EXPECT_TRUE(program.edit->currentTool.isEmpty());
}

TEST(EditStrokes, RectangleRubberBandsAndLeavesOnlyTheLastOutline) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    const gfx::Bitmap before = program.picture();
    program.stroke({{10, 10}, {60, 50}, {30, 20}});
    std::set<std::pair<int, int>> outline;
    for (int x = 10; x <= 29; ++x)
        outline.insert({{x, 10}, {x, 19}});
    for (int y = 10; y <= 19; ++y)
        outline.insert({{10, y}, {29, y}});
    EXPECT_EQ(changed(before, program.picture()), outline);
    for (const auto& [x, y] : outline)
        EXPECT_EQ(program.picture().pixel(x, y), gfx::clRed);
    EXPECT_TRUE(shown(frmView->pEdit)) << "back after the stroke";
    EXPECT_EQ(program.edit->historyCount(), 1);
}

TEST(EditStrokes, OnAHighDensityScreenTheMouseMeetsTheDevicePixelsUnderIt) {
    EditProgram program(&kRedPen, 2);
    ASSERT_EQ(program.picture().width(), 200);
    frmView->Bearbeiten1->trigger();
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {15, 10}}); // logical positions on the image control
    const auto dots = changed(before, program.picture());
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(*dots.begin(), std::make_pair(10, 10));
    EXPECT_EQ(*dots.rbegin(), std::make_pair(29, 19));
}

TEST(EditStrokes, EllipseWithAWidePenFromTheSpinBox) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    program.click(program.edit->XButton3);
    EXPECT_EQ(program.edit->currentTool, "Kreis");
    program.edit->penW->setValue(3);
    gfx::Bitmap expected = program.picture().copy(QRect(0, 0, 100, 60));
    gfx::Canvas canvas(expected);
    canvas.pen = {gfx::clRed, 3};
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.Ellipse(10, 10, 40, 30);
    program.stroke({{10, 10}, {70, 55}, {40, 30}});
    EXPECT_EQ(program.picture(), expected);
}

TEST(EditStrokes, PenDrawsFreeHandAndStraightWhileCtrlIsHeld) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    program.click(program.edit->XButton1);
    ASSERT_EQ(program.edit->currentTool, "Stift");
    gfx::Bitmap before = program.picture();

    // Free hand: each line leaves out its end point, which the next starts on.
    program.stroke({{5, 5}, {20, 5}, {20, 15}});
    std::set<std::pair<int, int>> line;
    for (int x = 5; x <= 20; ++x)
        line.insert({x, 5});
    for (int y = 5; y <= 14; ++y)
        line.insert({20, y});
    EXPECT_EQ(changed(before, program.picture()), line);

    // With Ctrl: one straight line from the press point, the detours gone.
    before = program.picture();
    program.fake.ctrl = true;
    program.stroke({{5, 30}, {40, 50}, {25, 30}});
    line.clear();
    for (int x = 5; x <= 24; ++x)
        line.insert({x, 30});
    EXPECT_EQ(changed(before, program.picture()), line);

    // Ctrl let go in mid-drag: free hand on from the line's end.
    before = program.picture();
    program.edit->imgSnippetMouseDown(at(60, 10));
    program.edit->imgSnippetMouseMove(at(70, 10));
    program.fake.ctrl = false;
    program.edit->imgSnippetMouseMove(at(70, 20));
    program.edit->imgSnippetMouseUp(at(70, 20));
    line.clear();
    for (int x = 60; x <= 69; ++x)
        line.insert({x, 10});
    for (int y = 10; y <= 19; ++y)
        line.insert({70, y});
    EXPECT_EQ(changed(before, program.picture()), line);

    // Ctrl held at the press and let go before moving: free hand from the
    // press point, not from where the last line ended.
    before = program.picture();
    program.fake.ctrl = true;
    program.edit->imgSnippetMouseDown(at(50, 40));
    program.fake.ctrl = false;
    program.edit->imgSnippetMouseMove(at(55, 40));
    program.edit->imgSnippetMouseUp(at(55, 40));
    line = {{50, 40}, {51, 40}, {52, 40}, {53, 40}, {54, 40}};
    EXPECT_EQ(changed(before, program.picture()), line);
}

TEST(EditHistoryButtons, StepBackAndForwardShowTheStatesAndTheRightButtons) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    EditPanel& e = *program.edit;
    const gfx::Bitmap untouched = program.picture();
    program.stroke({{5, 5}, {30, 30}});
    const gfx::Bitmap one = program.picture();
    e.btnPrev->Click();
    EXPECT_EQ(program.picture(), untouched);
    EXPECT_FALSE(shown(e.btnPrev));
    EXPECT_TRUE(shown(e.btnNext));
    e.btnNext->Click();
    EXPECT_EQ(program.picture(), one);
    EXPECT_TRUE(shown(e.btnPrev));
    EXPECT_FALSE(shown(e.btnNext));

    // The next stroke starts from the state stepped to.
    e.btnPrev->Click();
    program.stroke({{50, 5}, {70, 30}});
    EXPECT_EQ(changed(untouched, program.picture()).count({5, 5}), 0u);
    EXPECT_EQ(e.historyCount(), 1);
    EXPECT_FALSE(shown(e.btnNext));
}

TEST(EditHistoryButtons, FiftyStatesAtMostAndTheFiftyFirstStrokeStaysUnrecorded) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    EditPanel& e = *program.edit;
    QVector<gfx::Bitmap> states{program.picture()};
    for (int k = 1; k <= 51; ++k) {
        program.stroke({{k, k % 40}, {k + 10, k % 40 + 10}});
        states << program.picture();
    }
    EXPECT_EQ(e.historyCount(), 50);
    EXPECT_FALSE(shown(e.btnNext));
    EXPECT_TRUE(shown(e.btnPrev));
    e.btnPrev->Click();
    EXPECT_EQ(program.picture(), states[49]);
    e.btnNext->Click();
    EXPECT_EQ(program.picture(), states[50]);
    // A click without a move records a state equal to the one before.
    program.edit->btnReloadclick(nullptr);
    program.stroke({{20, 20}});
    EXPECT_EQ(e.historyCount(), 1);
    EXPECT_TRUE(e.history.changedRect(1).isEmpty());
}

TEST(EditRestore, BringsBackTheSnippetAsCapturedAndResetsTheTone) {
    EditProgram program(&kRedPen);
    frmOptionen->cbTimestamp->setChecked(true);
    frmMain->btnNeu->Click();
    program.drag({10, 10}, {110, 70});
    ASSERT_NE(program.picture(), frmView->restoreBitmap) << "stamped";
    frmView->Bearbeiten1->trigger();
    program.stroke({{5, 5}, {30, 30}});
    frmView->tone->slider->setPosition(40);
    frmView->tone->sliderChange(frmView->tone->slider, 40);
    ASSERT_TRUE(shown(frmView->imgOverlay));

    program.edit->btnReload->Click();
    EXPECT_EQ(program.picture(), frmView->restoreBitmap);
    EXPECT_FALSE(shown(frmView->imgOverlay));
    EXPECT_EQ(program.edit->historyCount(), 0);
    EXPECT_FALSE(shown(program.edit->btnPrev) || shown(program.edit->btnNext));
    EXPECT_EQ(frmView->tone->slider->position(), 0);
    EXPECT_EQ(frmView->tone->pValue->caption(), "Neutral");
    EXPECT_TRUE(frmView->toolActive);
}

TEST(EditColour, ChosenColourDrawsAndIsStoredOnlyWhenTheFileExists) {
    for (bool withFile : {true, false}) {
        EditProgram program(withFile ? &kRedPen : nullptr);
        frmView->Bearbeiten1->trigger();
        program.edit->ColorDialog1.answer = [](gfx::TColor) { return gfx::clBlue; };
        program.edit->penW->setValue(4);
        program.edit->btnColor->Click();
        EXPECT_EQ(program.edit->btnColor->color(), gfx::clBlue);
        program.edit->penW->setValue(1);
        program.stroke({{5, 5}, {30, 30}});
        EXPECT_EQ(program.picture().pixel(5, 5), gfx::clBlue);
        QFile file(program.settingsFile());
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
    frmView->Bearbeiten1->trigger();
    program.edit->ColorDialog1.answer = [](gfx::TColor) { return std::nullopt; };
    program.edit->btnColor->Click();
    EXPECT_EQ(program.edit->pen.color, gfx::clRed);
}

TEST(EditClose, AfterClosingDragsDrawNothingAndADoubleClickCopies) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    program.edit->btnCloseEdit->Click();
    EXPECT_FALSE(shown(frmView->pEdit));
    EXPECT_NE(frmView->minimumSize(), frmView->maximumSize());
    const gfx::Bitmap before = program.picture();
    program.stroke({{5, 5}, {30, 30}});
    EXPECT_EQ(program.picture(), before);
    EXPECT_EQ(program.edit->historyCount(), 0);
    const int writes = program.fake.clipboardWrites;
    frmView->imgSnippetDblClick();
    EXPECT_EQ(program.fake.clipboardWrites, writes + 1);
}

TEST(EditPreview, APressOnThePreviewOnlyRemovesIt) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    frmView->tone->sliderChange(frmView->tone->slider, 50);
    ASSERT_TRUE(shown(frmView->imgOverlay));
    const gfx::Bitmap before = program.picture();
    QVector<QPoint> path{frmView->imgOverlay->mapToGlobal(QPoint(5, 5)),
                         frmView->imgOverlay->mapToGlobal(QPoint(30, 30))};
    program.mouse(frmView->imgOverlay, path, Qt::LeftButton);
    EXPECT_FALSE(shown(frmView->imgOverlay));
    EXPECT_EQ(program.picture(), before);
    EXPECT_EQ(program.edit->historyCount(), 0);
}

TEST(EditNewSnippet, StartsTheHistoryOverAndKeepsTheStampUnderTheNextStroke) {
    EditProgram program(&kRedPen);
    frmView->Bearbeiten1->trigger();
    program.stroke({{5, 5}, {30, 30}});
    program.stroke({{6, 6}, {31, 31}});
    frmOptionen->cbTimestamp->setChecked(true);
    frmMain->btnNeu->Click();
    program.drag({300, 200}, {420, 280});
    EXPECT_EQ(program.edit->historyCount(), 0);
    EXPECT_FALSE(shown(program.edit->btnPrev) || shown(program.edit->btnNext));

    const gfx::Bitmap stamped = program.picture();
    ASSERT_NE(stamped, frmView->restoreBitmap);
    program.stroke({{5, 5}, {20, 15}});
    for (const auto& [x, y] : changed(stamped, program.picture()))
        EXPECT_TRUE(QRect(5, 5, 15, 10).contains(x, y)) << x << "," << y;
    program.edit->btnPrev->Click();
    EXPECT_EQ(program.picture(), frmView->restoreBitmap);
}

TEST(EditFold, MovesThePanelToTheImageBottomAndBack) {
    EditProgram program(&kRedPen);
    // A picture taller than the panel, or both moves go down.
    frmMain->btnNeu->Click();
    program.drag({10, 10}, {410, 310});
    frmView->move(200, 100);
    frmView->Bearbeiten1->trigger();
    const QRect image = frmView->imgSnippet->geometry();
    program.edit->btnFold->Click();
    EXPECT_EQ(frmView->pEdit->y(), image.bottom() + 1 - 95);
    EXPECT_EQ(program.edit->btnFold->caption(), "5");
    program.edit->btnFold->Click();
    EXPECT_EQ(frmView->pEdit->y(), image.top());
    EXPECT_EQ(program.edit->btnFold->caption(), "6");
}
