// The save window on the whole program: the target path as the viewer and
// the window's rules build it, saving, the folder chooser, and the failures
// a user meets (folder gone, read-only folder, full disk).
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "base/Errors.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ImageView.h"
#include "controls/RingPanel.h"
#include "errors/ErrorWindow.h"
#include "options/OptionsWindow.h"
#include "save/Pictures.h"
#include "save/SaveWindow.h"
#include "save/TargetPath.h"
#include "support/Mounts.h"
#include "support/Named.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// A viewer with a 40 x 30 snippet, a desktop and an application-data folder
// of the test's own; the save window opened by "Speichern unter".
struct SaveProgram : Program {
    TempDir home;
    QString desktop;
    // The base class has made the windows before this body runs, so the desktop has to be handed
    // to the save window as well as to the fake folders. The settings file must be in place before
    // the drag and before "Speichern unter", which looks up the stored folder.
    explicit SaveProgram(bool withSettingsFile = false, const QString& storedFolder = {}) {
        desktop = home.file("Desktop");
        QDir().mkpath(desktop);
        fake.desktop = desktop;
        fake.appData = home.file("config");
        saveWindow()->desktopFolder = desktop + "/";
        // The tree starts on the desktop, which the window learnt when it was made.
        saveWindow()->selectFolder(desktop);
        // With no stored folder the file stays empty. Its mere existence matters, since the
        // chooser offers to store a folder only then.
        if (withSettingsFile) {
            QDir().mkpath(home.file("config/Bildfang/Settings"));
            QFile ini(settingsFile());
            // EXPECT rather than ASSERT, because the fatal kind returns from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            if (!storedFolder.isEmpty())
                ini.write("[Pfade]\r\nteilPfad=" + storedFolder.toUtf8() + "\r\n");
        }
        // From 10,10 to 50,40 makes the 40 x 30 snippet that the tests look for in the saved
        // files.
        drag({10, 10}, {50, 40});
    }
    QString settingsFile() const { return home.file("config/Bildfang/Settings/Settings.ini"); }
    static void saveAs() { named<QAction>(viewerWindow(), "saveAsAction")->trigger(); }
};

QString target() {
    return saveWindow()->targetPath();
}

// Hidden files are listed too, so a leftover temporary or a file named only ".png" cannot go
// unnoticed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// A folder part keeps its final slash and is empty for a bare name. inFolder adds a slash only
// where none is there, so the root does not become "//x", while compose simply strings its parts
// together and expects the slash in the folder.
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

// The window exists from the start but is hidden, and "Speichern unter" shows it folded. The type
// box lists bmp, jpg and png at 0, 1 and 2, with jpg selected at first.
TEST(SaveAs, StartsOnTheDesktopWithSnippetAndTheSelectedType) {
    SaveProgram program;
    EXPECT_FALSE(saveWindow()->isVisible());
    program.saveAs();
    EXPECT_TRUE(saveWindow()->isVisible());
    EXPECT_EQ(saveWindow()->size(), QSize(329, 126));
    EXPECT_EQ(target(), program.desktop + "/Snippet.jpg");

    // A typed name is forgotten by the next "Speichern unter"; the type is kept.
    named<QLineEdit>(saveWindow(), "fileNameField")->setText("Urlaub");
    EXPECT_EQ(target(), program.desktop + "/Urlaub.jpg");
    named<QComboBox>(saveWindow(), "fileTypeBox")->setCurrentIndex(2);
    EXPECT_EQ(target(), program.desktop + "/Urlaub.png");
    program.saveAs();
    EXPECT_EQ(target(), program.desktop + "/Snippet.png");
}

// The folder from the settings file wins over the desktop. Choosing another type builds the path
// anew, and it must do so from the folder in use, not from the desktop.
TEST(SaveAs, UsesTheStoredFolderAndChangingTheTypeKeepsIt) {
    TempDir stored;
    SaveProgram program(true, stored.path() + "/");
    program.saveAs();
    EXPECT_EQ(target(), stored.path() + "/Snippet.jpg");
    named<QComboBox>(saveWindow(), "fileTypeBox")->setCurrentIndex(0);
    EXPECT_EQ(target(), stored.path() + "/Snippet.bmp");
    clickSave();
    EXPECT_EQ(QImage(stored.path() + "/Snippet.bmp").size(), QSize(40, 30));
}

TEST(SaveCommand, WritesEachTypeAndReplacesAnExistingFile) {
    SaveProgram program;
    program.saveAs();
    // In the order of the type box, so the index i selects the type and names the format to read
    // back.
    const char* formats[] = {"BMP", "JPEG", "PNG"};
    for (int i = 0; i < 3; ++i) {
        named<QComboBox>(saveWindow(), "fileTypeBox")->setCurrentIndex(i);
        clickSave();
        clickSave(); // again onto the same file, no question
        const QImage written(target(), formats[i]);
        EXPECT_EQ(written.size(), QSize(40, 30)) << formats[i];
    }
    // Six saves leave three files: the second save of each type replaced the first instead of
    // adding a file under another name.
    EXPECT_EQ(filesIn(program.desktop).size(), 3);
    EXPECT_TRUE(program.questions.isEmpty());

    // An empty name is only the dot and the type.
    named<QLineEdit>(saveWindow(), "fileNameField")->setText("");
    clickSave();
    EXPECT_TRUE(QFileInfo(program.desktop + "/.png").isFile());
}

// What is saved depends on whether the preview is visible, not on whether it holds a picture:
// after hide the red picture is still set, yet the snippet is written.
TEST(SaveCommand, TakesTheTonePreviewWhileItShows) {
    SaveProgram program;
    program.saveAs();
    // PNG, because it keeps every pixel as it is; JPEG could shift the red that is compared below.
    named<QComboBox>(saveWindow(), "fileTypeBox")->setCurrentIndex(2);
    // As large as the snippet, so the colour alone tells which of the two was written.
    gfx::Bitmap red(40, 30);
    red.image().fill(Qt::red);
    named<ImageView>(viewerWindow(), "previewView")->setPicture(red);
    named<ImageView>(viewerWindow(), "previewView")->show();
    clickSave();
    EXPECT_EQ(QImage(target()).pixel(5, 5), qRgb(255, 0, 0));
    named<ImageView>(viewerWindow(), "previewView")->hide();
    clickSave();
    // The saved picture reads back as opaque, so the alpha byte of the snippet's pixel is set to
    // 255 before the two are compared.
    EXPECT_EQ(QImage(target()).pixel(5, 5),
              named<ImageView>(viewerWindow(), "snippetView")->picture().image().pixel(5, 5) |
                  0xff000000);
}

TEST(SaveCommand, WritesABigPictureWhileTheWindowsKeepHandlingEvents) {
    SaveProgram program;
    program.saveAs();
    named<QComboBox>(saveWindow(), "fileTypeBox")->setCurrentIndex(2);
    // Noise hardly compresses, so writing 3840 x 2160 pixels as PNG takes long enough for timer
    // ticks to fall into it.
    const gfx::Bitmap big = noise(3840, 2160);
    named<ImageView>(viewerWindow(), "previewView")->setPicture(big);
    named<ImageView>(viewerWindow(), "previewView")->show();

    // Ticks that arrive while the file is being written, and what the
    // button said meanwhile.
    int ticksDuringSave = 0;
    QStringList captions;
    QTimer ticker;
    // The ticks come only if the event loop runs during the save. Were the file written on the
    // window's own thread without a break, the count would stay at 0.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (saveWindow()->saving()) {
            ++ticksDuringSave;
            captions << named<controls::FlatButton>(saveWindow(), "saveButton")->caption();
        }
    });
    ticker.start(5);
    named<controls::FlatButton>(saveWindow(), "saveButton")->click();
    // The click has returned while the save is still going on, so the writing does not happen
    // inside the click.
    EXPECT_TRUE(saveWindow()->saving());
    named<controls::FlatButton>(saveWindow(), "saveButton")
        ->click(); // taken by the save under way, not a second one
    waitForSave();
    ticker.stop();

    EXPECT_GE(ticksDuringSave, 1);
    // value(0) gives an empty text when no tick was caught, so a failure above does not turn into
    // a read past the end of the list.
    EXPECT_EQ(captions.value(0), QStringLiteral("Speichert …"));
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "saveButton")->caption(),
              QStringLiteral("Speichern"));
    const QImage written(target(), "PNG");
    ASSERT_EQ(written.size(), QSize(3840, 2160));
    // The file may load in another pixel format than the one in memory. Bringing both to RGB32
    // compares the colours alone.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
              big.image().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(filesIn(program.desktop), QStringList{"Snippet.png"}); // no temporary left
    EXPECT_TRUE(program.errorBoxes.isEmpty());
    named<ImageView>(viewerWindow(), "previewView")->hide();
}

TEST(SaveCommand, EnterAndAClickSaveAndShowTheNameInGreenForAMoment) {
    // The two ways a user starts a save, Enter in the name field and the button, must go through
    // the same steps.
    const std::pair<const char*, std::function<void()>> starts[] = {
        {"Enter", [] { emit named<QLineEdit>(saveWindow(), "fileNameField")->returnPressed(); }},
        {"click", [] { named<controls::FlatButton>(saveWindow(), "saveButton")->press(); }},
    };
    for (const auto& [how, start] : starts) {
        // A program of its own for each start, with a new desktop, so the file found afterwards
        // comes from this start and not from the one before.
        SaveProgram program;
        program.saveAs();
        start();
        waitForSave();
        EXPECT_TRUE(QFileInfo(target()).isFile()) << how;
        const auto textColour = [] {
            return named<QLineEdit>(saveWindow(), "fileNameField")->palette().color(QPalette::Text);
        };
        EXPECT_EQ(textColour(), QColor(0, 128, 0)) << how;
        // The green lasts less than the 600 ms waited here; after that the field must be black
        // again.
        runEventsFor(600);
        EXPECT_EQ(textColour(), QColor(Qt::black)) << how;
    }
}

TEST(SaveCommand, AFileTheSnippetDidNotWriteIsReplacedOnlyWhenTheUserSaysSo) {
    SaveProgram program;
    program.saveAs();
    const QString file = target();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Not a picture at all, so it is plain to see whether the file was touched.
    kept.write("a picture kept from before");
    kept.close();
    // Reads the file anew on each call. A file that cannot be opened counts as empty, which
    // differs from the kept text and so fails the comparison.
    const auto contents = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    program.answerYes = false; // "Nein": the old file stays as it was
    clickSave();
    // Must stop the test when it fails, because the next line reads the first question.
    ASSERT_EQ(program.questions.size(), 1);
    EXPECT_TRUE(program.questions[0].contains(QFileInfo(file).fileName()));
    EXPECT_EQ(contents(), "a picture kept from before");
    // Saying no is the user's choice and not a failure, so no error box may appear.
    EXPECT_TRUE(program.errorBoxes.isEmpty());

    program.answerYes = true; // "Ja": replaced
    clickSave();
    EXPECT_EQ(program.questions.size(), 2);
    EXPECT_EQ(QImage(file, "JPEG").size(), QSize(40, 30));

    clickSave(); // the snippet's own file again: no question
    EXPECT_EQ(program.questions.size(), 2);

    // The next snippet did not write it: asked again.
    program.windows->startCapture();
    // 50 x 40 this time, so the size of the file shows that the second snippet was the one
    // written.
    program.drag({10, 10}, {60, 50});
    program.saveAs();
    // "Speichern unter" has put the name back to Snippet and kept the type, so both snippets aim
    // at the same file. Without that the question below would not be due.
    ASSERT_EQ(target(), file);
    clickSave();
    // The leave to replace the file belongs to the snippet that wrote it and does not pass to the
    // next. answerYes is still true, so the file is replaced after this third question.
    EXPECT_EQ(program.questions.size(), 3);
    EXPECT_EQ(QImage(file, "JPEG").size(), QSize(50, 40));
}

TEST(SaveFailures, AVanishedFolderGoesToTheErrorWindowAndBackToTheChooser) {
    TempDir gone;
    // Lies inside the temporary folder, so a parent remains for the tree to fall back on when it
    // is removed.
    const QString folder = gone.file("Bilder");
    QDir().mkpath(folder);
    SaveProgram program(true, folder + "/");
    program.saveAs();
    // Selected while it still exists, so the tree is left holding a folder that is gone by the
    // time the chooser opens.
    saveWindow()->selectFolder(folder);
    QDir(folder).removeRecursively();
    // The upload is switched on to prove that a failed save does not start one.
    named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->setChecked(true);
    clickSave();
    EXPECT_TRUE(errorWindow()->isVisible());
    EXPECT_EQ(errorWindow()->lines(), QStringList{saveWindow()->pathErrorMessage});
    EXPECT_TRUE(
        named<controls::FlatButton>(errorWindow(), "solveButton")->isVisibleTo(errorWindow()));
    EXPECT_EQ(saveWindow()->uploadsRunning(), 0);
    // Saving must report the missing folder and not quietly make it again.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The button takes the user from the error to the remedy: it closes the error window, hides
    // itself until it is needed again, and opens the save window with its chooser unfolded.
    named<controls::FlatButton>(errorWindow(), "solveButton")->click();
    EXPECT_FALSE(errorWindow()->isVisible());
    EXPECT_FALSE(
        named<controls::FlatButton>(errorWindow(), "solveButton")->isVisibleTo(errorWindow()));
    EXPECT_TRUE(saveWindow()->isVisible());
    EXPECT_TRUE(
        named<controls::RingPanel>(saveWindow(), "folderChooser")->isVisibleTo(saveWindow()));
    EXPECT_EQ(saveWindow()->height(), 225);
    // The tree no longer offers the vanished folder; its parent is selected,
    // in view, and is what "Speichern" stores.
    EXPECT_EQ(saveWindow()->selectedFolder(), gone.path());
    EXPECT_EQ(saveWindow()->visibleSelectedFolder(), gone.path());
    // Being selected is not enough; the row must also be scrolled into the visible part of the
    // tree.
    const QModelIndex shown = named<QTreeView>(saveWindow(), "folderTree")->currentIndex();
    EXPECT_TRUE(named<QTreeView>(saveWindow(), "folderTree")
                    ->viewport()
                    ->rect()
                    .intersects(named<QTreeView>(saveWindow(), "folderTree")->visualRect(shown)));
    named<controls::FlatButton>(saveWindow(), "storeFolderButton")->click();
    {
        QFile ini(program.settingsFile());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // The line break before the key makes sure that it starts a line, and the slash and CR
        // after the value show that the path ends there, with its final slash stored.
        EXPECT_TRUE(text.contains("\nPath=" + gone.path().toUtf8() + "/\r")) << text.toStdString();
        EXPECT_TRUE(text.contains("teilPfad=" + gone.path().toUtf8() + "/\r"))
            << text.toStdString();
    }
    named<controls::FlatButton>(saveWindow(), "chooseFolderButton")->click();

    // A name reaching into a sub-folder that is not there fails the same way.
    errorWindow()->hide();
    named<controls::FlatButton>(saveWindow(), "chooserOkButton")->click();
    // The slash makes the name part of the path, so the target lies in a folder "fehlt" that does
    // not exist.
    named<QLineEdit>(saveWindow(), "fileNameField")->setText("fehlt/Snippet");
    clickSave();
    EXPECT_TRUE(errorWindow()->isVisible());
}

TEST(SaveFailures, ARefusingFolderReachesTheErrorBoxAndLeavesNoFile) {
    // Two refusals that come at different moments: a read-only folder turns the file away at once,
    // while a full one lets the write begin and then runs out of room.
    for (const auto kind : {RefusingFolder::Kind::ReadOnly, RefusingFolder::Kind::Full}) {
        TempDir tmp;
        RefusingFolder folder(tmp.file("ziel"), kind, 16);
        if (!folder.ready())
            GTEST_SKIP() << "cannot make a refusing folder here";
        // The folder is filled before the program starts, with blocks of 1 KB until one no longer
        // fits. flush is part of the condition because QFile buffers its writes, and a full disk
        // would show only later without it.
        if (kind == RefusingFolder::Kind::Full) {
            folder.makeWritable();
            QFile filler(folder.path() + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // The folder is given as the stored one, so the save window aims at it without going
        // through the chooser.
        SaveProgram program(true, folder.path() + "/");
        program.saveAs();
        named<QComboBox>(saveWindow(), "fileTypeBox")
            ->setCurrentIndex(0); // BMP: 4.8 KB, more than is left
        // A user's click: the failure shows in the error box and the program runs on.
        program.mouse(
            named<controls::FlatButton>(saveWindow(), "saveButton"),
            {named<controls::FlatButton>(saveWindow(), "saveButton")->mapToGlobal(QPoint(5, 5))},
            Qt::LeftButton);
        waitForSave();
        EXPECT_EQ(program.errorBoxes.size(), 1);
        // A write that broke off must not leave part of a picture under the target's name.
        EXPECT_FALSE(QFileInfo::exists(target()));
        // The error window deals with paths that can be chosen anew. A folder that is there but
        // refuses the file is reported in the error box instead.
        EXPECT_FALSE(errorWindow()->isVisible());
    }
}

// Walks the chooser through opening, choosing, confirming and cancelling. The window is 225 high
// while unfolded and 126 when folded, and the panel with the target gives way to the chooser.
TEST(FolderChooser, UnfoldsPicksAFolderAndFoldsBack) {
    SaveProgram program;
    program.saveAs();
    SaveWindow* w = saveWindow();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    EXPECT_EQ(w->height(), 225);
    EXPECT_FALSE(named<controls::RingPanel>(w, "targetPanel")->isVisibleTo(w));
    EXPECT_TRUE(named<QTreeView>(w, "folderTree")->isVisibleTo(w));
    // The tree gets what the other rows leave: 225 less 48 and 30 is 147.
    EXPECT_EQ(named<QTreeView>(w, "folderTree")->height(), 225 - 48 - 30);
    EXPECT_EQ(named<controls::FlatButton>(w, "chooserOkButton")->y(), 200);
    EXPECT_FALSE(
        named<controls::FlatButton>(w, "storeFolderButton")->isVisibleTo(w)); // no settings file
    EXPECT_EQ(w->selectedFolder(), program.desktop);

    // Opening it again (the error window can) only places the buttons.
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    EXPECT_EQ(w->height(), 225);

    // Made after the chooser has opened, so selectFolder has to reach a folder that was not there
    // when the tree was read.
    const QString sub = program.home.file("Bilder");
    QDir().mkpath(sub);
    w->selectFolder(sub);
    // Called directly in place of the user's click on a row. It turns the selection into the
    // target and gives chosenFolder the final slash that joining the name needs.
    w->onFolderChosen();
    EXPECT_EQ(w->chosenFolder, sub + "/");
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
    named<controls::FlatButton>(w, "chooserOkButton")->click();
    EXPECT_EQ(w->height(), 126);
    EXPECT_TRUE(named<controls::RingPanel>(w, "targetPanel")->isVisibleTo(w));
    EXPECT_FALSE(named<controls::RingPanel>(w, "folderChooser")->isVisibleTo(w));
    // Folding back with OK must keep the folder just chosen.
    EXPECT_EQ(target(), sub + "/Snippet.jpg");

    // "Abbrechen" goes back to the desktop when nothing is stored.
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    named<controls::FlatButton>(w, "chooserCancelButton")->click();
    EXPECT_EQ(target(), program.desktop + "/Snippet.jpg");

    // A click on the path field while folded must not shrink the next chooser.
    named<controls::FlatButton>(w, "pathField")->click();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    EXPECT_EQ(w->height(), 225);
}

// The settings file exists but is empty: the button for storing shows, and nothing is stored yet.
TEST(FolderChooser, StoresTheFolderOnlyWithASettingsFile) {
    SaveProgram program(true);
    program.saveAs();
    SaveWindow* w = saveWindow();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    EXPECT_TRUE(named<controls::FlatButton>(w, "storeFolderButton")->isVisibleTo(w));
    // Before any click the selected folder (the desktop) is stored, never an empty one.
    named<controls::FlatButton>(w, "storeFolderButton")->click();
    QFile ini(program.settingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("teilPfad=" + program.desktop.toUtf8() + "/")) << text.toStdString();

    const QString sub = program.home.file("Bilder");
    QDir().mkpath(sub);
    // Storing has folded the chooser, so it is opened again for the second folder.
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    w->selectFolder(sub);
    w->onFolderChosen();
    named<controls::FlatButton>(w, "storeFolderButton")->click();
    // "Speichern unter" starts over from the stored folder, so this shows that the settings file
    // is really used and not just the last choice.
    program.saveAs();
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
    // Cancelling the window only hides it; the target stays as it was.
    named<controls::FlatButton>(saveWindow(), "cancelButton")->click();
    EXPECT_FALSE(saveWindow()->isVisible());
    EXPECT_EQ(target(), sub + "/Snippet.jpg");
}

TEST(FolderChooser, StoresOnlyAFolderTheUserSeesSelected) {
    SaveProgram program(true);
    program.saveAs();
    SaveWindow* w = saveWindow();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    // The lambda runs at once, and its QFile is closed before the button below is pressed, so this
    // is the file's state before the attempt.
    const QByteArray before = [&] {
        QFile ini(program.settingsFile());
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }();
    // The desktop's branch closed: its selection is out of sight.
    named<QTreeView>(w, "folderTree")
        ->collapse(named<QTreeView>(w, "folderTree")->currentIndex().parent());
    // The tree may still have a current row, but a row inside a closed branch does not count as
    // one the user sees.
    EXPECT_EQ(w->visibleSelectedFolder(), QString());
    named<controls::FlatButton>(w, "storeFolderButton")->click();
    // Must stop the test when it fails, because the next line reads the first message.
    ASSERT_EQ(program.errorBoxes.size(), 1);
    EXPECT_TRUE(program.errorBoxes[0].contains("kein Ordner ausgewählt"));
    EXPECT_TRUE(named<controls::RingPanel>(w, "folderChooser")
                    ->isVisibleTo(w)); // the user can still pick one
    QFile ini(program.settingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Nothing may be written when the choice is refused, so the file has to match byte for byte.
    EXPECT_EQ(ini.readAll(), before);
}

TEST(FolderChooser, ReadsTheFoldersWhenItOpensNotWhileItShows) {
    SaveProgram program;
    program.saveAs();
    SaveWindow* w = saveWindow();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    // The row of the folder that holds the desktop. The new folder will appear beside the desktop,
    // so its row count is the one to watch.
    const QModelIndex home = named<QTreeView>(w, "folderTree")->currentIndex().parent();
    ASSERT_EQ(w->selectedFolder(), program.desktop);
    const int rows = named<QTreeView>(w, "folderTree")->model()->rowCount(home);
    // Others make folders while the user points at a row: the rows stay put.
    QDir().mkpath(program.home.file("AAA neu"));
    // Gives a tree that watches the disk time to notice the change; the count must stay the same
    // all the same, so that no row moves under the pointer.
    runEventsFor(300);
    EXPECT_EQ(named<QTreeView>(w, "folderTree")->model()->rowCount(home), rows);
    EXPECT_EQ(w->selectedFolder(), program.desktop);
    named<controls::FlatButton>(w, "chooserOkButton")->click();
    named<controls::FlatButton>(w, "chooseFolderButton")->click();
    // Fetched again, because an index into a model does not outlast the model's rows being read
    // anew.
    const QModelIndex again = named<QTreeView>(w, "folderTree")->currentIndex().parent();
    EXPECT_EQ(named<QTreeView>(w, "folderTree")->model()->rowCount(again), rows + 1);
    // The rows are sorted by name, so the new folder goes above the others and moves the desktop's
    // row down. The selection must follow the folder and not the row number.
    EXPECT_EQ(named<QTreeView>(w, "folderTree")->model()->index(0, 0, again).data().toString(),
              "AAA neu");
    EXPECT_EQ(w->visibleSelectedFolder(), program.desktop);
}

// A visible error window makes the next save switch the upload off. A minimised one is visible to
// Qt but not to the user, so it must not count, and a new report has to bring it back up.
TEST(WindowsTheUserCannotSee, AnIconifiedErrorWindowNeitherSwitchesTheUploadOffNorStaysAway) {
    SaveProgram program;
    program.install().apiKey.clear(); // the upload ends at once, without a network
    program.saveAs();
    errorWindow()->report({"Folgende Datei konnte nicht gefunden werden:"}, "Fehler");
    errorWindow()->showMinimized();
    saveWindow()->showMinimized();
    program.saveAs();
    EXPECT_FALSE(saveWindow()->isMinimized());
    EXPECT_TRUE(saveWindow()->isVisible());

    named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->setChecked(true);
    clickSave();
    // The error window is still minimised, so the tick in the box survives the save.
    EXPECT_TRUE(named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->checked());
    // Waits at most 100 times 20 ms, two seconds, for the upload to end, so it cannot get mixed up
    // with the steps below.
    for (int i = 0; i < 100 && saveWindow()->uploadsRunning() > 0; ++i)
        runEventsFor(20);

    // The next report shows the window again, not minimised.
    named<QLineEdit>(saveWindow(), "fileNameField")->setText("fehlt/Snippet");
    clickSave();
    EXPECT_TRUE(errorWindow()->isVisible());
    EXPECT_FALSE(errorWindow()->isMinimized());
    // ... and now that the user sees it, the upload goes off.
    named<QLineEdit>(saveWindow(), "fileNameField")->setText("Snippet");
    // Aims at the file this snippet wrote above, so no question comes up and only the upload box
    // can change.
    clickSave();
    EXPECT_FALSE(named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->checked());
}

// Both the save window and the viewer must be gone when a new capture starts, or they would end up
// in the picture.
TEST(SaveWindow, NeuStartsACaptureAndHidesTheWindow) {
    SaveProgram program;
    program.saveAs();
    named<controls::FlatButton>(saveWindow(), "newCaptureButton")->click();
    EXPECT_FALSE(saveWindow()->isVisible());
    EXPECT_FALSE(viewerWindow()->isVisible());
}

TEST(SaveFolders, AMissingDesktopGivesWayToThePicturesThenTheHomeFolder) {
    // One state of the disk and the folder the save window should then propose, given relative to
    // the test's own root.
    struct Case {
        bool pictures; // the pictures folder exists
        const char* expected;
    };
    for (const Case c : {Case{true, "home/Bilder"}, Case{false, "home"}}) {
        // The plain Program and not SaveProgram, because that one makes the desktop whose absence
        // is the point here.
        Program program;
        TempDir root;
        const QString home = root.file("home");
        const QString pictures = root.file("home/Bilder");
        // mkpath makes the parents as well, so the home folder exists in both cases.
        QDir().mkpath(c.pictures ? pictures : home);
        program.fake.desktop = root.file("home/Schreibtisch"); // never made
        program.fake.pictures = pictures;
        program.fake.home = home;
        program.fake.appData = root.file("config");
        program.drag({10, 10}, {50, 40});
        named<QAction>(viewerWindow(), "saveAsAction")->trigger();
        const QString folder = root.file(c.expected);
        EXPECT_EQ(saveWindow()->targetPath(), folder + "/Snippet.jpg") << c.expected;
        clickSave();
        EXPECT_TRUE(QFileInfo(folder + "/Snippet.jpg").isFile()) << c.expected;
        // Falling back must not make the missing desktop along the way.
        EXPECT_FALSE(QFileInfo::exists(program.fake.desktop)) << c.expected;
        EXPECT_TRUE(program.errorBoxes.isEmpty()) << program.errorBoxes.join("\n").toStdString();
    }
}
