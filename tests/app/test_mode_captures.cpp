// Captures without the overlay inside the running program: the picture goes
// where a cut's goes, and a cut keeps its rectangle for --last-region.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "capture/CaptureOverlay.h"
#include "capture/LastRegion.h"
#include "controls/FlatButton.h"
#include "gfx/Color.h"
#include "options/OptionsWindow.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/ViewerWindow.h"

#include <QFile>
#include <gtest/gtest.h>

using platform::FakePlatform;

namespace {

// The fake screen's pattern over a rectangle.
bool holdsPattern(const QImage& picture, const QRect& screenRect) {
    // Checked first, so that pixel() below never gets a position outside the picture and a picture
    // of the wrong size cannot pass.
    if (picture.size() != screenRect.size())
        return false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The pattern depends on the place on the desktop, so the offset matters: for a
            // rectangle at (300, 200), pixel (0, 0) is compared with patternAt(300, 200). A
            // picture of the right size from the wrong place fails.
            const gfx::ColorValue expected =
                FakePlatform::patternAt(screenRect.x() + x, screenRect.y() + y);
            const QRgb p = picture.pixel(x, y);
            if (gfx::rgb(qRed(p), qGreen(p), qBlue(p)) != expected)
                return false;
        }
    return true;
}

// A null rectangle turns the request into one for the last region; any other is asked for as it
// is.
ModeRequest region(const QRect& rect) {
    ModeRequest request;
    request.mode = rect.isNull() ? CaptureMode::LastRegion : CaptureMode::Region;
    request.region = rect;
    return request;
}

} // namespace

TEST(ModeCapture, GoesToTheViewerAndClipboardWithEveryWindowOfOursOutOfTheWay) {
    for (const bool compositing : {true, false}) {
        Program program({QRect(0, 0, 1920, 1080)}, compositing);
        // With the options window open too, three windows are on the screen, which is the number
        // expected in lastLeaving below.
        named<controls::FlatButton>(mainWindow(), "optionsButton")->click();
        ASSERT_TRUE(captureOverlay()->isVisible());
        ASSERT_TRUE(optionsWindow()->isVisible());
        // Kept as a base, so that the later check counts just the one wait the capture itself
        // adds.
        const int waitsBefore = program.fake.repaintWaits;

        const QRect wanted(300, 200, 200, 150);
        const ModeArea taken = program.windows->captureByMode(region(wanted));
        EXPECT_EQ(taken.problem, ModeArea::Problem::None);
        EXPECT_EQ(taken.area, wanted);
        // Taken only once ours had left the screen.
        EXPECT_EQ(program.fake.repaintWaits, waitsBefore + 1);
        EXPECT_EQ(program.fake.lastLeaving.size(), 3u); // overlay, main and options windows
        EXPECT_FALSE(captureOverlay()->isVisible());
        EXPECT_FALSE(mainWindow()->isVisible());
        EXPECT_FALSE(optionsWindow()->isVisible());
        EXPECT_TRUE(viewerWindow()->isVisible());
        EXPECT_TRUE(holdsPattern(named<ImageView>(viewerWindow(), "snippetView")->picture().image(),
                                 wanted));
        EXPECT_TRUE(holdsPattern(program.fake.clipboardImage(), wanted));
    }
}

TEST(ModeCapture, WhatStandsInTheWayBringsTheMainWindowBack) {
    Program program;
    // Takes the overlay away before the refused requests, so the main window is what each of them
    // has to leave visible.
    named<controls::FlatButton>(mainWindow(), "cancelCaptureButton")->click();
    // No active window on this desktop, a rectangle off it, no cut yet.
    ModeRequest window;
    window.mode = CaptureMode::Window;
    // The file outlives a single Program, so a cut from an earlier test could otherwise supply a
    // rectangle and the NoLastRegion case would depend on the test order.
    QFile::remove(lastRegionFile());
    // The middle rectangle covers columns 1900 to 1920, one more than a desktop 1920 wide has.
    const std::pair<ModeRequest, ModeArea::Problem> cases[] = {
        {window, ModeArea::Problem::NoActiveWindow},
        {region(QRect(1900, 0, 21, 5)), ModeArea::Problem::OutsideDesktop},
        {region(QRect()), ModeArea::Problem::NoLastRegion},
    };
    // All requests go to the same program, so a refusal must leave nothing behind: no viewer, no
    // picture in the clipboard.
    for (const auto& [request, problem] : cases) {
        EXPECT_EQ(program.windows->captureByMode(request).problem, problem);
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_FALSE(viewerWindow()->isVisible());
        EXPECT_TRUE(program.fake.clipboardImage().isNull());
    }
}

TEST(ModeCapture, EveryCutKeepsItsRectangleForTheLastRegion) {
    Program program;
    QFile::remove(lastRegionFile());
    // Dragged from the lower right to the upper left, so the corners have to be put in order: left
    // 300, top 200, width 420 - 300 = 120, height 280 - 200 = 80.
    program.drag({420, 280}, {300, 200});
    EXPECT_EQ(readLastRegion(lastRegionFile()), QRect(300, 200, 120, 80));

    // The next capture of the last region, from the viewer's program.
    const ModeArea again = program.windows->captureByMode(region(QRect()));
    EXPECT_EQ(again.area, QRect(300, 200, 120, 80));
    EXPECT_TRUE(holdsPattern(named<ImageView>(viewerWindow(), "snippetView")->picture().image(),
                             again.area));
}
