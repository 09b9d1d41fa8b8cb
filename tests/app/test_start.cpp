#include "app/Windows.h"
#include "app/uMain.h"
#include "capture/uMask.h"
#include "controls/_Button.h"
#include "errors/uErrors.h"
#include "save/uSpeichern.h"
#include "settings/uOptionen.h"
#include "support/Program.h"
#include "view/uView.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

TEST(Start, OverlayAndMainWindowShowOthersHidden) {
    Program program;
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(frmMask->isVisible());
    EXPECT_FALSE(frmErrors->isVisible());
    EXPECT_FALSE(frmOptionen->isVisible());
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_FALSE(frmBildSpeichern->isVisible());
    EXPECT_EQ(frmMain->windowTitle(), "Bildfang");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Bildfang");
    EXPECT_EQ(frmMain->size(), QSize(249, 98));
}

TEST(Start, MainWindowPlaceByScreen) {
    const std::pair<QSize, int> cases[] = {{{800, 600}, 10},     {{1280, 720}, 100},
                                          {{1024, 768}, 52},    {{1280, 800}, 50},
                                          {{1680, 1050}, 285},  {{1920, 1080}, 356},
                                          {{1280, 1024}, 356}};
    for (auto [screen, top] : cases) {
        Program program({QRect(QPoint(0, 0), screen)});
        runEventsFor(100); // placed again once framed
        EXPECT_EQ(frmMain->frameGeometry().top(), top) << screen.height();
        EXPECT_EQ(frmMain->frameGeometry().left(), screen.width() - frmMain->frameGeometry().width() - 9);
    }
}

TEST(Start, OptionsWindowPlaceByScreen) {
    for (int height : {600, 720, 768, 800, 900, 960, 1024, 1050, 1080, 1200}) {
        Program program({QRect(0, 0, 1280, height)});
        frmMain->btnOptionen->Click();
        const QRect main = frmMain->frameGeometry();
        const QRect options = frmOptionen->frameGeometry();
        const bool below = height == 800 || height == 900 || height == 960 || height == 1024 ||
                           height == 1050 || height == 1200;
        EXPECT_EQ(options.topLeft(), below ? QPoint(1280 - options.width() - 14, main.bottom() + 1 + 20)
                                           : QPoint(10, main.top()))
            << height;
        EXPECT_TRUE(frmOptionen->isVisible());
        EXPECT_TRUE(frmOptionen->windowFlags() & Qt::WindowStaysOnTopHint);
        frmMain->btnOptionen->Click(); // twice: the same single window, same place
        EXPECT_EQ(frmOptionen->frameGeometry().topLeft(), options.topLeft());
    }
}

TEST(Start, AbbrechenTakesTheOverlayAwayAndNothingElse) {
    Program program;
    frmMain->btnAbbrechen->Click();
    EXPECT_FALSE(frmMask->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
    frmMain->btnAbbrechen->Click(); // without the overlay: no change
    EXPECT_FALSE(frmMask->isVisible());
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_FALSE(frmView->isVisible());
}

TEST(Quit, EveryWayEndsTheProgram) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"closing the viewer", [] { frmView->close(); }},
        {"Ende on the overlay", [] { frmMask->btnEnde->Click(); }},
        {"closing the main window", [] { frmMain->close(); }},
        {"Beenden in the menu bar", [] { frmView->Beenden1->trigger(); }},
        {"Beenden in Datei", [] { frmView->Ende1->trigger(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        Program program;
        frmView->show();
        frmOptionen->show();
        QTimer::singleShot(0, way);
        // The event loop ends: exec returns instead of running on.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QApplication::exit(1);
        });
        watchdog.start(3000);
        QApplication::exec();
        EXPECT_FALSE(timedOut);
        EXPECT_TRUE(programEnding());
    }
}
