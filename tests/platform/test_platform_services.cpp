/*
 * Exercises the platform services through the interface returned by current(), with a fake
 * installed first, and the desktop opener against a real child process. The fake is changed
 * through the reference from installFake(), and the calls under test must show those changes.
 * Folder deletion works on real files in a temporary folder. The opener reports a failure later
 * through a callback, so its test has to run the event loop until the child has ended.
 */
#include "platform/DesktopOpener.h"
#include "platform/Platform.h"
#include "platform/Taskbar.h"
#include "support/TempDir.h"
#include "tests/support/fake/FakePlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A failed ASSERT here returns from this helper only; the calling test runs on. The file is closed
// on return, so its data is there for the caller's next step.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(PlatformFolders, ResolveDesktopAndApplicationData) {
    auto& fake = platform::installFake();
    fake.desktop = "/home/u/Schreibtisch";
    fake.appData = "/home/u/.config";
    EXPECT_EQ(platform::current().desktopFolder(), "/home/u/Schreibtisch");
    EXPECT_EQ(platform::current().appDataFolder(), "/home/u/.config");
    // Cleared after the install, so the folder has to be read anew at each call.
    fake.desktop.clear();
    EXPECT_EQ(platform::current().desktopFolder(), "");
}

TEST(DeleteFolder, RemovesAWholeTreeWithoutAQuestion) {
    platform::installFake();
    TempDir tmp;
    QDir().mkpath(tmp.file("Bildfang/Settings/deep"));
    writeFile(tmp.file("Bildfang/Settings/Settings.ini"), "x");
    writeFile(tmp.file("Bildfang/Settings/deep/more.txt"), "y");
    EXPECT_TRUE(platform::current().deleteForGood(tmp.file("Bildfang")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("Bildfang")));
    EXPECT_TRUE(QFileInfo::exists(tmp.path()));
}

TEST(DeleteFolder, AMissingPathGivesFalse) {
    platform::installFake();
    TempDir tmp;
    EXPECT_FALSE(platform::current().deleteForGood(tmp.file("nothing-here")));
    EXPECT_FALSE(platform::current().deleteForGood(""));
}

TEST(TaskbarHeight, FollowsTheReservedStrip) {
    // The height is what the strips take from a 1080 pixel high screen: 1080 - 1013 = 67 for the
    // 27 at the top and 40 at the bottom. A strip at the side takes no height and gives 0, while
    // no strip at all gives -1.
    struct Case {
        const char* name;
        QRect available;
        int expected;
    } cases[] = {
        {"bottom strip of 40", QRect(0, 0, 1920, 1040), 40},
        {"top strip", QRect(0, 40, 1920, 1040), 40},
        {"top and bottom strips", QRect(0, 27, 1920, 1013), 67},
        {"left strip", QRect(60, 0, 1860, 1080), 0},
        {"right strip", QRect(0, 0, 1860, 1080), 0},
        {"none", QRect(0, 0, 1920, 1080), -1},
    };
    auto& fake = platform::installFake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setAvailableGeometry(c.available);
        EXPECT_EQ(platform::taskbarHeight(), c.expected);
    }
}

TEST(ScreenCopy, CopiesTheWholeVirtualDesktop) {
    // The copy spans the rectangle around all screens: 1280 + 1920 = 3200 wide in the second case,
    // and as high as the taller screen, 1080.
    struct Case {
        const char* name;
        QVector<QRect> screens;
        QSize expected;
    } cases[] = {
        {"two side by side", {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, {3840, 1080}},
        {"one left of the primary",
         {QRect(1280, 0, 1920, 1080), QRect(0, 0, 1280, 1024)},
         {3200, 1080}},
        {"a taller second screen",
         {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1200, 1920)},
         {3120, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& fake = platform::installFake();
        fake.setScreens(c.screens);
        const gfx::Bitmap bitmap = platform::current().grabScreen();
        EXPECT_EQ(QSize(bitmap.width(), bitmap.height()), c.expected);
        EXPECT_EQ(bitmap.depth(), gfx::PixelDepth::Bits32);
        // This point lies on a screen in each layout, even on the left one of the second case,
        // which is only 1024 high.
        EXPECT_EQ(bitmap.pixel(300, 1000), platform::FakePlatform::patternAt(300, 1000));
    }
}

// xdg-open starts, then gives up: "no tool" (3) and "failed" (4) reach the
// window; a folder it opened (0) does not. A stand-in xdg-open on the search
// path ends as the real one does when no file manager is installed.
TEST(DesktopOpener, ReportsTheOpenerGivingUpAfterItStarted) {
    const QByteArray path = qgetenv("PATH");
    for (const int code : {3, 4, 0}) {
        TempDir bin;
        const QString marker = bin.file("ran");
        // The script writes its process id to the marker only if its first argument is the folder
        // asked for, so the marker also proves what was passed on.
        writeFile(bin.file("xdg-open"),
                  QStringLiteral("#!/bin/sh\n[ \"$1\" = \"%1\" ] && echo $$ > %2\nexit %3\n")
                      .arg(bin.path(), marker)
                      .arg(code)
                      .toUtf8());
        QFile::setPermissions(bin.file("xdg-open"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        bool refused = false;
        EXPECT_TRUE(platform::openFolderWithDesktop(bin.path(), [&] { refused = true; }));
        qputenv("PATH", path);
        // Until the stand-in has run and its end has been handled: once it is
        // reaped, the opener has seen it end and let go of its process.
        const auto ended = [&] {
            QFile ran(marker);
            if (!ran.open(QIODevice::ReadOnly))
                return false;
            // The marker can exist before the id is in it. It then reads as 0, which must not
            // reach kill, where 0 means the caller's own process group.
            const pid_t pid = ran.readAll().trimmed().toInt();
            // Signal 0 only asks whether the process exists. An ended child still counts until it
            // is reaped, so a failure here means that has happened.
            return pid > 0 && ::kill(pid, 0) != 0;
        };
        QElapsedTimer clock;
        clock.start();
        // Codes 3 and 4 must also wait for the callback; for 0 none is expected, so the end of the
        // process is enough.
        while (!(ended() && (refused || code == 0)) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Runs pending deleteLater calls while `refused`, which the callback holds by reference,
        // is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QFileInfo::exists(marker)) << code;
        EXPECT_EQ(refused, code != 0) << code;
    }
}
