#include "app/Windows.h"
#include "app/uCodes.h"
#include "capture/CaptureRules.h"
#include "app/uMain.h"
#include "capture/CaptureOptions.h"
#include "capture/MaskSurface.h"
#include "capture/uMask.h"
#include "controls/_Button.h"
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
    if (picture.width() != screenRect.width() || picture.height() != screenRect.height())
        return false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != FakePlatform::patternAt(screenRect.x() + x, screenRect.y() + y))
                return false;
    return true;
}

} // namespace

TEST(Capture, ADragInEveryDirectionCutsTheSameSnippet) {
    const QRect expected(300, 200, 120, 80);
    for (auto [from, to] : {std::pair{QPoint(300, 200), QPoint(420, 280)},
                            std::pair{QPoint(420, 280), QPoint(300, 200)},
                            std::pair{QPoint(420, 200), QPoint(300, 280)},
                            std::pair{QPoint(300, 280), QPoint(420, 200)}}) {
        Program program;
        program.drag(from, to);
        EXPECT_FALSE(frmMask->isVisible());
        EXPECT_TRUE(frmView->isVisible());
        EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, expected));
        EXPECT_TRUE(holdsPattern(frmView->imgSnippet->picture(), expected));
        EXPECT_EQ(frmView->restoreBitmap, frmView->imgSnippet->picture());
        EXPECT_FALSE(frmMain->isVisible()); // hidden at the press, stays hidden
    }
}

TEST(Capture, OnePixelCut) {
    Program program;
    program.drag({100, 100}, {101, 101});
    ASSERT_EQ(frmMask->SnippetBitmap.width(), 1);
    ASSERT_EQ(frmMask->SnippetBitmap.height(), 1);
    EXPECT_EQ(frmMask->SnippetBitmap.pixel(0, 0), FakePlatform::patternAt(100, 100));
}

TEST(Capture, CutsFromACopyTakenAtTheReleaseOnlyWithACompositor) {
    {
        Program program({QRect(0, 0, 1920, 1080)}, true);
        const int before = program.fake.grabs;
        program.drag({10, 10}, {50, 50});
        EXPECT_EQ(program.fake.grabs, before + 1);
        EXPECT_GE(program.fake.repaintWaits, 1); // the overlay was off the screen first
    }
    {
        // Without one the overlay shows, and cuts from, the copy taken as it came up.
        Program program({QRect(0, 0, 1920, 1080)}, false);
        const int before = program.fake.grabs;
        EXPECT_GE(before, 1);
        program.drag({10, 10}, {50, 50});
        EXPECT_EQ(program.fake.grabs, before);
        EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, QRect(10, 10, 40, 40)));
    }
}

TEST(Capture, NoExtentReturnsToWaiting) {
    for (auto [from, to] : {std::pair{QPoint(10, 10), QPoint(90, 10)},
                            std::pair{QPoint(10, 10), QPoint(10, 90)},
                            std::pair{QPoint(10, 10), QPoint(10, 10)}}) {
        Program program;
        program.drag(from, to);
        EXPECT_TRUE(frmMask->isVisible());
        EXPECT_TRUE(frmMain->isVisible());
        EXPECT_TRUE(frmMask->btnEnde->isVisible());
        EXPECT_FALSE(frmView->isVisible());
    }
}

TEST(Capture, OnlyALeftDragAloneCuts) {
    Program program;
    program.drag({10, 10}, {50, 50});
    frmMain->btnNeu->Click();
    // None of these may cut between the points of the drag before.
    program.mouse(frmMask->imgMask, {{100, 100}, {200, 200}}, Qt::RightButton);
    program.mouse(frmMask->imgMask, {{100, 100}, {200, 200}}, Qt::LeftButton, Qt::ControlModifier);
    program.mouse(frmMask->imgMask, {{300, 300}}, Qt::LeftButton);
    EXPECT_TRUE(frmMask->isVisible());
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
}

TEST(Capture, NeuHidesTheOtherWindowsAndWipesTheOverlay) {
    Program program;
    program.drag({10, 10}, {50, 50});
    frmView->imgOverlay->show();
    frmOptionen->show();
    frmMain->btnNeu->Click();
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_FALSE(frmOptionen->isVisible());
    EXPECT_TRUE(frmMask->isVisible());
    EXPECT_TRUE(frmMask->btnEnde->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_FALSE(frmView->imgOverlay->isVisibleTo(frmView));
    EXPECT_TRUE(frmMask->imgMask->selection().isEmpty());
}

TEST(Capture, OverlayCoversTheVirtualDesktopWithEndAtTheRightEdge) {
    Program program({QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)});
    EXPECT_EQ(frmMask->geometry(), QRect(0, 0, 4480, 1440));
    EXPECT_EQ(frmMask->btnEnde->geometry(), QRect(4480 - 61, 1080 - 21, 61, 21));
    program.drag({2000, 1200}, {2100, 1300}); // on the second screen, below the primary
    EXPECT_TRUE(holdsPattern(frmMask->SnippetBitmap, QRect(2000, 1200, 100, 100)));
}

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
        program.fake.setAvailableGeometry(c.available);
        program.drag(c.selection.topLeft(), c.selection.topLeft() + QPoint(c.selection.width(), c.selection.height()));
        ViewerInputs in;
        in.snippet = c.selection.size();
        in.desktop = {1920, 1080};
        in.primary = {1920, 1080};
        in.taskbar = taskbarHeightFor({1920, 1080}, c.available);
        in.chrome = frmView->chrome();
        EXPECT_EQ(frmView->frameGeometry(), viewerOuterRect(in));
        const QSize client = frmView->client->size();
        EXPECT_EQ(frmView->imgSnippet->pos(), centredIn(client, c.selection.size()));
        EXPECT_EQ(frmView->imgOverlay->geometry(), frmView->imgSnippet->geometry());
    }
}
