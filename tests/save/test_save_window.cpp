// The save window on the whole program: the target path as the viewer and
// the window's rules build it, saving, the folder chooser, and the failures
// a user meets (folder gone, read-only folder, full disk).
#include "app/Windows.h"
#include "app/uMain.h"
#include "controls/_Button.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "errors/uErrors.h"
#include "platform/Errors.h"
#include "save/TargetPath.h"
#include "save/uSpeichern.h"
#include "settings/uOptionen.h"
#include "support/Mounts.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/ImageView.h"
#include "view/uView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A viewer with a 40 x 30 snippet, a desktop and an application-data folder
// of the test's own; the save window opened by "Speichern unter".
struct SaveProgram : Program {
    TempDir home;
    QString desktop;
    explicit SaveProgram(bool withSettingsFile = false, const QString& storedFolder = {}) {
        desktop = home.file("Desktop");
        QDir().mkpath(desktop);
        fake.desktop = desktop;
        fake.appData = home.file("config");
        frmBildSpeichern->desktopFolder = desktop + "/";
        // The tree starts on the desktop, which the window learnt when it was made.
        frmBildSpeichern->selectFolder(desktop);
        if (withSettingsFile) {
            QDir().mkpath(home.file("config/Bildfang/Settings"));
            QFile ini(settingsFile());
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            if (!storedFolder.isEmpty())
                ini.write("[Pfade]\r\nteilPfad=" + storedFolder.toUtf8() + "\r\n");
        }
        drag({10, 10}, {50, 40});
    }
    QString settingsFile() const { return home.file("config/Bildfang/Settings/Settings.ini"); }
    static void saveAs() { frmView->Speichernunter1->trigger(); }
};

QString target() { return frmBildSpeichern->targetPath(); }

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(TargetPathRules, FolderPartAndJoining) {
    EXPECT_EQ(targetpath::folderPart("/a/b/Snippet.jpg"), "/a/b/");
    EXPECT_EQ(targetpath::folderPart("Snippet.jpg"), "");
    EXPECT_EQ(targetpath::folderPart("/a/b/sub/x.png"), "/a/b/sub/");
    EXPECT_EQ(targetpath::inFolder("/a/b", "x"), "/a/b/x");
    EXPECT_EQ(targetpath::inFolder("/", "x"), "/x");
    EXPECT_EQ(targetpath::compose("/a/", "", "jpg"), "/a/.jpg");
    EXPECT_EQ(targetpath::contentType("png"), "image/png");
    EXPECT_EQ(targetpath::contentType("jpg"), "image/jpeg");
    EXPECT_EQ(targetpath::contentType("bmp"), "image/bmp");
}

TEST(SaveAs, StartsOnTheDesktopWithSnippetAndTheSelectedType) {
    SaveProgram program;
    EXPECT_FALSE(frmBildSpeichern->isVisible());
    program.saveAs();
    EXPECT_TRUE(frmBildSpeichern->isVisible());
    EXPECT_EQ(frmBildSpeichern->size(), QSize(329, 126));
    EXPECT_EQ(target(), program.desktop + "/Snippet.jpg");

    // A typed name is forgotten by the next "Speichern unter"; the type is kept.
    frmBildSpeichern->tfDateiName->setText("Urlaub");
    EXPECT_EQ(target(), program.desktop + "/Urlaub.jpg");
    frmBildSpeichern->cbDateiTyp->setCurrentIndex(2);
    EXPECT_EQ(target(), program.desktop + "/Urlaub.png");
    program.saveAs();
    EXPECT_EQ(target(), program.desktop + "/Snippet.png");
}

TEST(SaveAs, UsesTheStoredFolderAndChangingTheTypeKeepsIt) {
    TempDir stored;
    SaveProgram program(true, stored.path() + "/");
    program.saveAs();
    EXPECT_EQ(target(), stored.path() + "/Snippet.jpg");
    frmBildSpeichern->cbDateiTyp->setCurrentIndex(0);
    EXPECT_EQ(target(), stored.path() + "/Snippet.bmp");
    frmBildSpeichern->btnSave->Click();
    EXPECT_EQ(QImage(stored.path() + "/Snippet.bmp").size(), QSize(40, 30));
}

TEST(SaveCommand, WritesEachTypeAndReplacesAnExistingFile) {
    SaveProgram program;
    program.saveAs();
    const char* formats[] = {"BMP", "JPEG", "PNG"};
    for (int i = 0; i < 3; ++i) {
        frmBildSpeichern->cbDateiTyp->setCurrentIndex(i);
        frmBildSpeichern->btnSave->Click();
        frmBildSpeichern->btnSave->Click(); // again onto the same file, no question
        const QImage written(target(), formats[i]);
        EXPECT_EQ(written.size(), QSize(40, 30)) << formats[i];
    }
    EXPECT_EQ(filesIn(program.desktop).size(), 3);

    // An empty name is only the dot and the type.
    frmBildSpeichern->tfDateiName->setText("");
    frmBildSpeichern->btnSave->Click();
    EXPECT_TRUE(QFileInfo(program.desktop + "/.png").isFile());
}

TEST(SaveCommand, TakesTheTonePreviewWhileItShows) {
    SaveProgram program;
    program.saveAs();
    frmBildSpeichern->cbDateiTyp->setCurrentIndex(2);
    gfx::Bitmap red(40, 30);
    red.image().fill(Qt::red);
    frmView->imgOverlay->setPicture(red);
    frmView->imgOverlay->show();
    frmBildSpeichern->btnSave->Click();
    EXPECT_EQ(QImage(target()).pixel(5, 5), qRgb(255, 0, 0));
    frmView->imgOverlay->hide();
    frmBildSpeichern->btnSave->Click();
    EXPECT_EQ(QImage(target()).pixel(5, 5), frmView->imgSnippet->picture().image().pixel(5, 5) | 0xff000000);
}

TEST(SaveCommand, EnterSavesAndShowsTheNameInGreenForAMoment) {
    SaveProgram program;
    program.saveAs();
    emit frmBildSpeichern->tfDateiName->returnPressed();
    EXPECT_TRUE(QFileInfo(target()).isFile());
    const auto textColour = [] { return frmBildSpeichern->tfDateiName->palette().color(QPalette::Text); };
    EXPECT_EQ(textColour(), QColor(0, 128, 0));
    runEventsFor(600);
    EXPECT_EQ(textColour(), QColor(Qt::black));
}

TEST(SaveFailures, AVanishedFolderGoesToTheErrorWindowAndBackToTheChooser) {
    TempDir gone;
    const QString folder = gone.file("Bilder");
    QDir().mkpath(folder);
    SaveProgram program(true, folder + "/");
    program.saveAs();
    frmBildSpeichern->selectFolder(folder);
    QDir(folder).removeRecursively();
    frmBildSpeichern->cbShareOn->setChecked(true);
    frmBildSpeichern->btnSave->Click();
    EXPECT_TRUE(frmErrors->isVisible());
    EXPECT_EQ(frmErrors->lines(), QStringList{frmBildSpeichern->pathErrorMessage});
    EXPECT_TRUE(frmErrors->btnSolve->isVisibleTo(frmErrors));
    EXPECT_EQ(frmBildSpeichern->uploadsRunning(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));

    frmErrors->btnSolve->Click();
    EXPECT_FALSE(frmErrors->isVisible());
    EXPECT_FALSE(frmErrors->btnSolve->isVisibleTo(frmErrors));
    EXPECT_TRUE(frmBildSpeichern->isVisible());
    EXPECT_TRUE(frmBildSpeichern->pPath->isVisibleTo(frmBildSpeichern));
    EXPECT_EQ(frmBildSpeichern->height(), 225);
    // The tree no longer offers the vanished folder; its parent is selected.
    EXPECT_EQ(frmBildSpeichern->selectedFolder(), gone.path());

    // A name reaching into a sub-folder that is not there fails the same way.
    frmErrors->hide();
    frmBildSpeichern->btnOk->Click();
    frmBildSpeichern->tfDateiName->setText("fehlt/Snippet");
    frmBildSpeichern->btnSave->Click();
    EXPECT_TRUE(frmErrors->isVisible());
}

TEST(SaveFailures, ARefusingFolderReachesTheErrorBoxAndLeavesNoFile) {
    for (const auto kind : {RefusingFolder::Kind::ReadOnly, RefusingFolder::Kind::Full}) {
        TempDir tmp;
        RefusingFolder folder(tmp.file("ziel"), kind, 16);
        if (!folder.ready())
            GTEST_SKIP() << "cannot make a refusing folder here";
        if (kind == RefusingFolder::Kind::Full) {
            folder.makeWritable();
            QFile filler(folder.path() + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        SaveProgram program(true, folder.path() + "/");
        program.saveAs();
        frmBildSpeichern->cbDateiTyp->setCurrentIndex(0); // BMP: 4.8 KB, more than is left
        // A user's click: the failure shows in the error box and the program runs on.
        program.mouse(frmBildSpeichern->btnSave, {frmBildSpeichern->btnSave->mapToGlobal(QPoint(5, 5))},
                      Qt::LeftButton);
        EXPECT_EQ(program.errorBoxes.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(target()));
        EXPECT_FALSE(frmErrors->isVisible());
    }
}

TEST(FolderChooser, UnfoldsPicksAFolderAndFoldsBack) {
    SaveProgram program;
    program.saveAs();
    TfrmBildSpeichern* w = frmBildSpeichern;
    w->btnSaveDirectory->Click();
    EXPECT_EQ(w->height(), 225);
    EXPECT_FALSE(w->P1->isVisibleTo(w));
    EXPECT_TRUE(w->ShellTreeView1->isVisibleTo(w));
    EXPECT_EQ(w->ShellTreeView1->height(), 225 - 48 - 30);
    EXPECT_EQ(w->btnOk->y(), 200);
    EXPECT_FALSE(w->btnSavePath->isVisibleTo(w)); // no settings file
    EXPECT_EQ(w->selectedFolder(), program.desktop);

    // Opening it again (the error window can) only places the buttons.
    w->btnSaveDirectory->Click();
    EXPECT_EQ(w->height(), 225);

    const QString sub = program.home.file("Bilder");
    QDir().mkpath(sub);
    w->selectFolder(sub);
    w->ShellTreeView1Click();
    EXPECT_EQ(w->chosenFolder, sub + "/");
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
    w->btnOk->Click();
    EXPECT_EQ(w->height(), 126);
    EXPECT_TRUE(w->P1->isVisibleTo(w));
    EXPECT_FALSE(w->pPath->isVisibleTo(w));
    EXPECT_EQ(target(), sub + "/Snippet.jpg");

    // "Abbrechen" goes back to the desktop when nothing is stored.
    w->btnSaveDirectory->Click();
    w->btnAbortPath->Click();
    EXPECT_EQ(target(), program.desktop + "/Snippet.jpg");

    // A click on the path field while folded must not shrink the next chooser.
    w->pnPfad->Click();
    w->btnSaveDirectory->Click();
    EXPECT_EQ(w->height(), 225);
}

TEST(FolderChooser, StoresTheFolderOnlyWithASettingsFile) {
    SaveProgram program(true);
    program.saveAs();
    TfrmBildSpeichern* w = frmBildSpeichern;
    w->btnSaveDirectory->Click();
    EXPECT_TRUE(w->btnSavePath->isVisibleTo(w));
    // Before any click the selected folder (the desktop) is stored, never an empty one.
    w->btnSavePath->Click();
    QFile ini(program.settingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("teilPfad=" + program.desktop.toUtf8() + "/")) << text.toStdString();

    const QString sub = program.home.file("Bilder");
    QDir().mkpath(sub);
    w->btnSaveDirectory->Click();
    w->selectFolder(sub);
    w->ShellTreeView1Click();
    w->btnSavePath->Click();
    program.saveAs();
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
    frmBildSpeichern->btnAbbrechen->Click();
    EXPECT_FALSE(frmBildSpeichern->isVisible());
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
}

TEST(SaveWindow, NeuStartsACaptureAndHidesTheWindow) {
    SaveProgram program;
    program.saveAs();
    frmBildSpeichern->btnScissor->Click();
    EXPECT_FALSE(frmBildSpeichern->isVisible());
    EXPECT_FALSE(frmView->isVisible());
}
