/*
 * Starts the program on a fake desktop and checks which windows show, where they are placed and
 * how the program ends. Each Program is a fresh start with its own screens; the windows are then
 * reached through functions such as mainWindow(), and their buttons and actions by name through
 * named. Clicks and drags drive the program, and the results are read from window geometry and
 * from what the fake platform recorded. Where something is queued, the event loop has to run
 * before the check.
 */
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "base/Errors.h"
#include "capture/CaptureOverlay.h"
#include "controls/FlatButton.h"
#include "errors/ErrorWindow.h"
#include "options/OptionsWindow.h"
#include "platform/ProgramEnd.h"
#include "save/SaveWindow.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

TEST(Start, OverlayAndMainWindowShowOthersHidden) {
    Program program;
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(captureOverlay()->isVisible());
    EXPECT_FALSE(errorWindow()->isVisible());
    EXPECT_FALSE(optionsWindow()->isVisible());
    EXPECT_FALSE(viewerWindow()->isVisible());
    EXPECT_FALSE(saveWindow()->isVisible());
    EXPECT_EQ(mainWindow()->windowTitle(), "Bildfang");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Bildfang");
    EXPECT_EQ(mainWindow()->size(), QSize(249, 98));
}

TEST(Start, MainWindowPlaceByScreen) {
    const std::pair<QSize, int> cases[] = {
        {{800, 600}, 10},    {{1280, 720}, 100},  {{1024, 768}, 52},  {{1280, 800}, 50},
        {{1680, 1050}, 285}, {{1920, 1080}, 356}, {{1280, 1024}, 356}};
    for (auto [screen, top] : cases) {
        // A new program for each screen, since the place under test is the one chosen at the
        // start.
        Program program({QRect(QPoint(0, 0), screen)});
        runEventsFor(100); // placed again once framed
        EXPECT_EQ(mainWindow()->frameGeometry().top(), top) << screen.height();
        // The width is measured with its frame, so the 9 pixels are the gap between the frame and
        // the right edge of the screen.
        EXPECT_EQ(mainWindow()->frameGeometry().left(),
                  screen.width() - mainWindow()->frameGeometry().width() - 9);
    }
}

TEST(Start, OptionsWindowPlaceByScreen) {
    for (int height : {600, 720, 768, 800, 900, 960, 1024, 1050, 1080, 1200}) {
        Program program({QRect(0, 0, 1280, height)});
        named<controls::FlatButton>(mainWindow(), "optionsButton")->click();
        const QRect main = mainWindow()->frameGeometry();
        const QRect options = optionsWindow()->frameGeometry();
        // The heights for which the options window goes under the main window, the same as in the
        // placement test. For the others it goes to the left edge, level with the main window's
        // top.
        const bool below = height == 800 || height == 900 || height == 960 || height == 1024 ||
                           height == 1050 || height == 1200;
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first
        // row below the frame before the gap of 20.
        EXPECT_EQ(options.topLeft(),
                  below ? QPoint(1280 - options.width() - 14, main.bottom() + 1 + 20)
                        : QPoint(10, main.top()))
            << height;
        EXPECT_TRUE(optionsWindow()->isVisible());
        EXPECT_TRUE(optionsWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
        named<controls::FlatButton>(mainWindow(), "optionsButton")
            ->click(); // twice: the same single window, same place
        EXPECT_EQ(optionsWindow()->frameGeometry().topLeft(), options.topLeft());
    }
}

TEST(Start, AbbrechenTakesTheOverlayAwayAndNothingElse) {
    Program program;
    named<controls::FlatButton>(mainWindow(), "cancelCaptureButton")->click();
    EXPECT_FALSE(captureOverlay()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
    named<controls::FlatButton>(mainWindow(), "cancelCaptureButton")
        ->click(); // without the overlay: no change
    EXPECT_FALSE(captureOverlay()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_FALSE(viewerWindow()->isVisible());
}

TEST(Quit, EveryWayEndsTheProgram) {
    // The lambdas look up their window only when they run. That is needed here, as the table is
    // built before the Program of each round exists.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"closing the viewer", [] { viewerWindow()->close(); }},
        {"Ende on the overlay",
         [] { named<controls::FlatButton>(captureOverlay(), "endButton")->click(); }},
        {"closing the main window", [] { mainWindow()->close(); }},
        {"Beenden in the menu bar",
         [] { named<QAction>(viewerWindow(), "quitAction")->trigger(); }},
        {"Beenden in Datei", [] { named<QAction>(viewerWindow(), "fileQuitAction")->trigger(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        Program program;
        // With more windows open, closing one of them is not the closing of the last window, after
        // which Qt would end the loop by itself.
        viewerWindow()->show();
        optionsWindow()->show();
        // Queued rather than called, because an exit asked for before exec() has started would
        // have no effect.
        QTimer::singleShot(0, way);
        // The event loop ends: exec returns instead of running on.
        QTimer watchdog;
        // If the chosen way does not end the loop, this timer does so after 3 seconds and sets
        // timedOut, so the test fails instead of hanging.
        watchdog.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QApplication::exit(1);
        });
        watchdog.start(3000);
        QApplication::exec();
        EXPECT_FALSE(timedOut);
        EXPECT_TRUE(platform::programEnding());
    }
}

TEST(Start, WindowsGoToThePrimaryScreenWhereverItLies) {
    // The primary monitor on the right of another one.
    Program program({QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)});
    // The first rectangle given is the primary screen, columns 1920 to 3839, so the frame has to
    // end 9 pixels before 3840.
    const QRect main = mainWindow()->frameGeometry();
    EXPECT_EQ(main.topLeft(), QPoint(1920 + 1920 - main.width() - 9, 356));
    named<controls::FlatButton>(mainWindow(), "optionsButton")->click();
    EXPECT_EQ(optionsWindow()->frameGeometry().topLeft(), QPoint(1920 + 10, 356));
    // The cut opens the viewer, whose place is checked next.
    program.drag({2100, 300}, {2500, 600});
    const QRect viewer = viewerWindow()->frameGeometry();
    // One pixel of play, since the centre of a rectangle is rounded to whole pixels.
    EXPECT_NEAR(viewer.center().x(), 1920 + 960, 1); // centred on the primary
}

TEST(Start, AWindowThatWouldLeaveTheScreenIsMovedJustEnoughToFit) {
    // 960 x 540: the options window goes level with the main window at the
    // design top, and would reach below the screen's bottom edge.
    Program program({QRect(0, 0, 960, 540)});
    named<controls::FlatButton>(mainWindow(), "optionsButton")->click();
    const QRect options = optionsWindow()->frameGeometry();
    EXPECT_EQ(options.left(), 10);
    // The last row of a screen 540 high is 539, so the frame ends exactly at the edge.
    EXPECT_EQ(options.bottom(), 539);
    EXPECT_EQ(mainWindow()->frameGeometry().top(), 356); // fits: unchanged
}

TEST(Start, SaveAndErrorWindowsAreCentredByTheirFrame) {
    // A frame with a title bar: centred by the client area alone, a window
    // sits half a title bar too high.
    Program program({QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)});
    // Leaves the lowest 40 rows out, so the windows must be centred in 1040 rows and not in 1080.
    program.fake.setAvailableGeometry(QRect(0, 0, 1920, 1040));
    // Top and bottom differ on purpose: centring the client area alone would put the frame's
    // centre (29 - 5) / 2 = 12 rows too high, well beyond the one pixel allowed below.
    const QMargins frame(3, 29, 3, 5);
    program.fake.frame = frame;
    const QRect area(1920, 0, 1920, 1040);
    for (QWidget* window :
         {static_cast<QWidget*>(saveWindow()), static_cast<QWidget*>(errorWindow())}) {
        window->show();
        // The outer rectangle is worked out from the client area and the margins set above.
        const QRect outer = window->geometry().marginsAdded(frame);
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1) << outer.x();
        EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1) << outer.y();
    }
}

TEST(Start, TheSaveAndErrorWindowsBelongToTheViewer) {
    Program program;
    // Makes a cut first, so the viewer is open with a picture to save.
    program.drag({10, 10}, {300, 200});
    named<QAction>(viewerWindow(), "saveAsAction")->trigger();
    errorWindow()->show();
    runEventsFor(50);
    for (QWidget* window :
         {static_cast<QWidget*>(saveWindow()), static_cast<QWidget*>(errorWindow())}) {
        // Has to be an ASSERT: a window that was never shown may have no windowHandle(), and the
        // next line would then go through a null pointer.
        ASSERT_TRUE(window->isVisible());
        // The tie is checked twice, once as Qt's transient parent and once as the request that
        // reached the platform.
        EXPECT_EQ(window->windowHandle()->transientParent(), viewerWindow()->windowHandle());
        EXPECT_EQ(program.fake.keptAbove[window->winId()], viewerWindow()->winId());
    }
}

// Without a compositor "Neu" copies the screen first. A copy that fails is
// said in the error box, whether the button or a second start (a queued
// call) asked: nothing leaves the slot, and the main window is back for
// another try.
TEST(Start, NeuWithAScreenThatCannotBeCopiedSaysSoAndKeepsTheMainWindow) {
    Program program({QRect(0, 0, 1920, 1080)}, false);
    // The overlay goes first, so its absence at the end shows that neither attempt opened it.
    named<controls::FlatButton>(mainWindow(), "cancelCaptureButton")->click();
    const QString reason = QStringLiteral("Der Bildschirm kann nicht kopiert werden.");
    // Fails on every copy, not just the first, so both attempts below meet the same error.
    program.fake.onGrab = [reason] { throw bildfang::Error(reason.toStdString()); };
    named<controls::FlatButton>(mainWindow(), "newCaptureButton")->click();
    QTimer::singleShot(0, program.windows, &AppWindows::startCapture);
    runEventsFor(50);
    // One box for each attempt: the list holds the same text twice.
    EXPECT_EQ(program.errorBoxes, QStringList(2, reason));
    EXPECT_FALSE(captureOverlay()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
}
