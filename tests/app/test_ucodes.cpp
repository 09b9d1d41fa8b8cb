/*
 * Checks helpers for special folders, the settings file, deleting folders and copying the screen.
 * Files are real ones in a temporary folder, while the desktop is a fake put in by installFake(),
 * whose values a test sets before it calls the helper. The two file helpers report trouble
 * differently: CreateSettingsFile throws a FileError that names the path, DeleteFolder returns
 * false.
 */
#include "app/uCodes.h"
#include "platform/Errors.h"
#include "platform/fake/FakePlatform.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(GetSpecialFolder, ResolvesDesktopAndApplicationData) {
    // Held by reference, since a copy would take the changes and the helper would not see them.
    auto& fake = platform::installFake();
    fake.desktop = "/home/u/Schreibtisch";
    fake.appData = "/home/u/.config";
    EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), "/home/u/Schreibtisch");
    EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), "/home/u/.config");
    // An unknown number gives the same empty text as a folder that is not set, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(GetSpecialFolder(999), "");
    fake.desktop.clear();
    EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), "");
}

TEST(CreateSettingsFile, MakesEveryMissingFolderAndAnEmptyFile) {
    TempDir tmp;
    const QString folder = tmp.file("a/b/Bildfang/Settings");
    CreateSettingsFile(folder);
    EXPECT_TRUE(QFileInfo(folder + "/Settings.ini").isFile());
    EXPECT_EQ(QFileInfo(folder + "/Settings.ini").size(), 0);
}

TEST(CreateSettingsFile, LeavesAnExistingFileUntouched) {
    TempDir tmp;
    writeFile(tmp.file("Settings.ini"), "[Optionen]\r\ncbTimestamp=1\r\n");
    CreateSettingsFile(tmp.path());
    // Compared byte by byte, so changed line ends would show as well.
    EXPECT_EQ(readAll(tmp.file("Settings.ini")), "[Optionen]\r\ncbTimestamp=1\r\n");
}

TEST(CreateSettingsFile, ReadOnlyParentGivesAClearError) {
    TempDir tmp;
    RefusingFolder locked(tmp.file("locked"), RefusingFolder::Kind::ReadOnly);
    // Permission bits do not stop every account, root for one, and then there is no refusal to
    // test.
    if (!locked.ready())
        GTEST_SKIP() << "cannot make a read-only folder here";
    try {
        CreateSettingsFile(tmp.file("locked/Bildfang/Settings"));
        // Reached only when nothing was thrown. An exception of another type passes the handler,
        // and gtest counts it as a failure.
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("locked/Bildfang")) << e.what();
    }
}

TEST(CreateSettingsFile, AFileInPlaceOfTheFolderGivesAnErrorNamingIt) {
    TempDir tmp;
    // A plain file takes the name of a folder that is needed, so the path cannot be made.
    writeFile(tmp.file("Bildfang"), "not a folder");
    try {
        CreateSettingsFile(tmp.file("Bildfang/Settings"));
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Bildfang/Settings")) << e.what();
    }
}

TEST(DeleteFolder, RemovesAWholeTreeWithoutAQuestion) {
    platform::installFake();
    TempDir tmp;
    QDir().mkpath(tmp.file("Bildfang/Settings/deep"));
    writeFile(tmp.file("Bildfang/Settings/Settings.ini"), "x");
    writeFile(tmp.file("Bildfang/Settings/deep/more.txt"), "y");
    EXPECT_TRUE(DeleteFolder(tmp.file("Bildfang")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("Bildfang")));
    // Only the named folder goes; the one around it stays.
    EXPECT_TRUE(QFileInfo::exists(tmp.path()));
}

TEST(DeleteFolder, AMissingPathGivesFalse) {
    platform::installFake();
    TempDir tmp;
    EXPECT_FALSE(DeleteFolder(tmp.file("nothing-here")));
    // An empty path has to be refused as well, as QDir would take it for the current folder.
    EXPECT_FALSE(DeleteFolder(""));
}

TEST(GetTaskbarHeight, FollowsTheReservedStrip) {
    // Only a strip at the bottom gives its own height, 1080 - 1040 = 40. A strip at the top or at
    // a side gives the full 1080, and no strip gives -1.
    struct Case {
        const char* name;
        QRect available;
        int expected;
    } cases[] = {
        {"bottom strip of 40", QRect(0, 0, 1920, 1040), 40},
        {"top strip", QRect(0, 40, 1920, 1040), 1080},
        {"left strip", QRect(60, 0, 1860, 1080), 1080},
        {"right strip", QRect(0, 0, 1860, 1080), 1080},
        {"none", QRect(0, 0, 1920, 1080), -1},
    };
    auto& fake = platform::installFake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setAvailableGeometry(c.available);
        EXPECT_EQ(GetTaskbarHeight(), c.expected);
    }
}

TEST(CaptureScreen, CopiesTheWholeVirtualDesktop) {
    // The expected size spans all screens: widths side by side add up, 1280 + 1920 = 3200, and the
    // tallest screen sets the height.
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
        gfx::Bitmap bitmap;
        CaptureScreen(bitmap);
        EXPECT_EQ(QSize(bitmap.width(), bitmap.height()), c.expected);
        EXPECT_EQ(bitmap.depth(), gfx::PixelDepth::Bits32);
        // Row 1000 lies on the leftmost screen in every case, even on the one only 1024 high, so
        // there is a pattern to compare with.
        EXPECT_EQ(bitmap.pixel(300, 1000), platform::FakePlatform::patternAt(300, 1000));
    }
}
