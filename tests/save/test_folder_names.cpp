// A folder whose name is outside Latin-1, chosen in the save window's folder
// chooser and stored, is where a save lands after the program starts again.
#include "controls/FlatButton.h"
#include "save/SaveWindow.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The program on a home of the test's own, with saving switched on, and the
// save window opened by "Speichern unter" on a 40 x 30 snippet.
void startAndOpenSaveWindow(Program& program, const TempDir& home) {
    program.fake.desktop = home.file("Desktop");
    program.fake.appData = home.file("config");
    saveWindow()->desktopFolder = program.fake.desktop + "/";
    program.drag({10, 10}, {50, 40});
    viewerWindow()->saveAsAction->trigger();
}

} // namespace

TEST(FolderNames, AStoredFolderInAnyScriptIsUsedAfterARestart) {
    const QString names[] = {QString::fromUtf8("Снимки €"), QString::fromUtf8("Φωτογραφίες"),
                             QString::fromUtf8("截图")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TempDir home;
        const QString folder = home.file(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(home.file("Desktop")));
        ASSERT_TRUE(QDir().mkpath(home.file("config/Bildfang/Settings")));
        QFile(home.file("config/Bildfang/Settings/Settings.ini")).open(QIODevice::WriteOnly);
        {
            Program program;
            startAndOpenSaveWindow(program, home);
            saveWindow()->chooseFolderButton->click();
            saveWindow()->selectFolder(folder);
            saveWindow()->onFolderClicked();
            saveWindow()->storeFolderButton->click();
            EXPECT_TRUE(program.errorBoxes.isEmpty())
                << program.errorBoxes.join('\n').toStdString();
        }
        Program restarted;
        startAndOpenSaveWindow(restarted, home);
        EXPECT_EQ(saveWindow()->targetPath(), folder + "/Snippet.jpg");
        saveWindow()->saveButton->click();
        EXPECT_TRUE(restarted.errorBoxes.isEmpty())
            << restarted.errorBoxes.join('\n').toStdString();
        EXPECT_EQ(QImage(folder + "/Snippet.jpg").size(), QSize(40, 30));
    }
}
