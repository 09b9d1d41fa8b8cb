/*
 * Drives the options window as a user would, by sending clicks to its named child widgets, and
 * then checks the widgets, the shared option state and the bytes on the disk. The fixture gives
 * each test a temporary home, a fake platform and a list that catches error messages in place of
 * boxes. The usual order is putFile() for what an earlier run left behind, then create(), which
 * loads it, then edits and clicks. Whether the settings file exists decides between the saving
 * look and the not-saving look, so even an empty file switches a new window to saving.
 */
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/RingPanel.h"
#include "options/LabeledEdit.h"
#include "options/OptionsWindow.h"
#include "options/UploadTargetChooser.h"
#include "platform/posix/FileLock.h"
#include "settings/FileHelpers.h"
#include "settings/SecretBox.h"
#include "support/LockHolder.h"
#include "support/Mounts.h"
#include "support/Named.h"
#include "support/TempDir.h"
#include "tests/support/fake/FakePlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// isVisible() would be false for the children of a window that was never shown, and several tests
// never show it. isHidden() tells only whether the widget itself was hidden, which is what the
// window switches.
bool shown(const QWidget* w) {
    return !w->isHidden();
}

// Both events go straight to the widget and are handled before the call returns, so results can be
// checked on the next line. This works on a window that is not shown, too. Only what the handlers
// put off, such as a timer, needs the event loop.
void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // After a release the button is no longer down, so the set of held buttons is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Every file and folder below `root`, relative to it.
QStringList tree(const QString& root) {
    // Hidden entries count, so a forgotten lock or temporary file would show up. The iterator
    // promises no order, hence the sorting before lists are compared.
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    all.sort();
    return all;
}

// Windows from create() are locals of the test body, so they are gone before TearDown() runs and
// before the options they work on.
class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake must stand before create(), because the window builds its settings folder from
        // appData.
        fake = &platform::installFake();
        fake->appData = home.file("config");
        // Just this folder is made. The data folder is left out, so a test can see from its
        // absence that no key file was written.
        QDir().mkpath(fake->appData);
        // The key file for the proxy password lies below this folder. Without the redirection the
        // tests would reach into the data folder of the user running them.
        qputenv("XDG_DATA_HOME", home.file("data").toUtf8());
        bildfang::setErrorBoxSink([this](const QString& m) { errors << m; });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must not outlive it.
        bildfang::setErrorBoxSink({});
        qunsetenv("XDG_DATA_HOME");
    }

    QString file() const { return home.file("config/Bildfang/Settings/Settings.ini"); }
    // A failed ASSERT leaves just this helper, not the test that called it; the test goes on and
    // is still marked as failed.
    void putFile(const QByteArray& content) {
        QDir().mkpath(QFileInfo(file()).path());
        ASSERT_TRUE(writeBytes(file(), content));
    }
    // A window on fresh options, as at a start.
    std::unique_ptr<OptionsWindow> create() {
        // The options outlive a single window. Without the reset, a second window in the same test
        // could show values of the first that were never stored.
        options.setState({});
        return std::make_unique<OptionsWindow>(options);
    }
    settings::Options options;

    // The hint is a parameter because this look has two texts: the standing warning, and the
    // notice in the short time after the file was created. The tick of the box differs between
    // those cases and is left to the caller.
    static void expectNotSavingLook(const OptionsWindow& w, const QString& hint) {
        EXPECT_TRUE(shown(named<controls::FlatCheckBox>(&w, "enableSavingBox")));
        EXPECT_TRUE(shown(named<QLabel>(&w, "savingQuestion")));
        EXPECT_TRUE(shown(named<QLabel>(&w, "savingHint")));
        EXPECT_EQ(named<QLabel>(&w, "savingHint")->text(), hint);
        EXPECT_FALSE(shown(named<controls::FlatButton>(&w, "saveSettingsButton")));
        EXPECT_FALSE(shown(named<controls::FlatButton>(&w, "showFileButton")));
        EXPECT_FALSE(shown(named<controls::FlatButton>(&w, "deleteSettingsButton")));
    }
    // The box has to be unticked as well as hidden, since it comes back into view when the
    // settings are deleted.
    static void expectSavingLook(const OptionsWindow& w) {
        EXPECT_FALSE(shown(named<controls::FlatCheckBox>(&w, "enableSavingBox")));
        EXPECT_FALSE(named<controls::FlatCheckBox>(&w, "enableSavingBox")->checked());
        EXPECT_FALSE(shown(named<QLabel>(&w, "savingQuestion")));
        EXPECT_FALSE(shown(named<QLabel>(&w, "savingHint")));
        EXPECT_TRUE(shown(named<controls::FlatButton>(&w, "saveSettingsButton")));
        EXPECT_TRUE(shown(named<controls::FlatButton>(&w, "showFileButton")));
        EXPECT_TRUE(shown(named<controls::FlatButton>(&w, "deleteSettingsButton")));
    }

    TempDir home;
    platform::FakePlatform* fake = nullptr;
    // Messages in the order they came. Tests check the count as well, so a fault reported twice is
    // noticed.
    QStringList errors;
};

const QString kNotSaving =
    QStringLiteral("Achtung, Einstellungen werden zurzeit nicht gespeichert.");

} // namespace

TEST_F(OptionsWindowTest, AFreshStartHasTheDefaultsAndTheNotSavingLook) {
    auto w = create();
    EXPECT_EQ(w->windowTitle(), "Optionen");
    EXPECT_EQ(w->size(), QSize(265, 345));
    EXPECT_EQ(w->settingsFolder, home.file("config/Bildfang/Settings"));
    EXPECT_EQ(w->productFolderName, "/Bildfang");
    EXPECT_EQ(w->settingsFolderName, "/Settings");

    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "clipboardBox")->checked());
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "timestampBox")->checked());
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->color(), gfx::clSilver);
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->colorBorder(), gfx::clSilver);
    EXPECT_EQ(options.state().stamp.name, "Arial");
    EXPECT_EQ(options.state().stamp.size, 10);
    EXPECT_EQ(options.state().stamp.color, "clRed");
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "keepLocalCopyBox")->checked());
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "openInBrowserBox")->checked());
    // The notice is a placeholder and not the field's text, so a save finds an empty password.
    EXPECT_EQ(named<LabeledEdit>(w, "proxyPasswordField")->text(), "");
    EXPECT_EQ(named<LabeledEdit>(w, "proxyPasswordField")->placeholderText(), "Coming soon ...");
    EXPECT_TRUE(named<LabeledEdit>(w, "proxyPasswordField")->isReadOnly());

    expectNotSavingLook(*w, kNotSaving);
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "enableSavingBox")->checked());
    EXPECT_FALSE(shown(named<controls::RingPanel>(w, "uploadPanel")));
    EXPECT_FALSE(shown(named<controls::RingPanel>(w, "proxyPanel")));
    EXPECT_FALSE(shown(named<controls::FlatButton>(w, "proxyButton")));
    EXPECT_FALSE(named<QTimer>(w, "savingLookTimer")->isActive());
    EXPECT_TRUE(errors.isEmpty());
    // Opening the window must leave nothing behind: the one entry is the folder that SetUp() made.
    EXPECT_EQ(tree(home.path()), QStringList{"config"});
}

TEST_F(OptionsWindowTest, AStartWithAFileHasTheSavingLookAndTheLoadedValues) {
    // The values differ from the defaults, so each check below proves that the file was read. The
    // number forms vary on purpose: 0x1 has to count as ticked just as 1 does.
    const QByteArray content = "[MainSettings]\r\ncbClipBoard=0\r\ncbTimeStamp=1\r\n"
                               "BorderColor=$00563412\r\n[SnippetSettings]\r\n"
                               "fName=Liberation Mono\r\nfColor=clBlue\r\nfSize=300\r\n"
                               "[PickHostSettings]\r\ncbShare=0\r\ncbBrowser=0x1\r\n";
    putFile(content);
    auto w = create();
    expectSavingLook(*w);
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "clipboardBox")->checked());
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "timestampBox")->checked());
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->color(), gfx::rgb(18, 52, 86));
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->colorBorder(),
              gfx::rgb(18, 52, 86));
    EXPECT_EQ(options.state().stamp.name, "Liberation Mono");
    EXPECT_EQ(options.state().stamp.color, "clBlue");
    // The stored 300 is above the limit and is brought down to 44.
    EXPECT_EQ(options.state().stamp.size, 44);
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "keepLocalCopyBox")->checked());
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "openInBrowserBox")->checked());
    EXPECT_TRUE(errors.isEmpty());
    // Loading does not write: even the size of 300 stays in the file as it was.
    EXPECT_EQ(readBytes(file()), content);
}

TEST_F(OptionsWindowTest, ABadFrameColourIsReportedAndEverythingElseStillLoads) {
    putFile("[MainSettings]\r\nBorderColor=kaputt\r\n[SnippetSettings]\r\nfSize=12\r\n"
            "[PickHostSettings]\r\ncbBrowser=1\r\n");
    auto w = create();
    // An ASSERT, because errors[0] below needs an entry to exist.
    ASSERT_EQ(errors.size(), 1);
    // The message has to name the value, the key and the file, so that the user can find the line
    // to mend.
    EXPECT_TRUE(errors[0].contains("kaputt")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("BorderColor")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(file())) << errors[0].toStdString();
    // The unusable colour leaves the default in place, while the font size in a later section is
    // still taken over.
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->color(), gfx::clSilver);
    EXPECT_EQ(options.state().stamp.name, "Arial");
    EXPECT_EQ(options.state().stamp.color, "clRed");
    EXPECT_EQ(options.state().stamp.size, 12);
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "openInBrowserBox")->checked());
    expectSavingLook(*w);
}

TEST_F(OptionsWindowTest, ALeftClickSwitchesSavingOnAndTheButtonsFollowLater) {
    auto w = create();
    click(named<controls::FlatCheckBox>(w, "enableSavingBox"));
    EXPECT_TRUE(QFileInfo(file()).isFile());
    // Switching on creates an empty file; the values get there with the first save.
    EXPECT_EQ(QFileInfo(file()).size(), 0);
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "enableSavingBox")->checked());
    // Until the timer fires, the hint reports the new file and the buttons stay hidden.
    expectNotSavingLook(*w, "Datei wurde erstellt ...");
    EXPECT_TRUE(named<QTimer>(w, "savingLookTimer")->isActive());
    EXPECT_EQ(named<QTimer>(w, "savingLookTimer")->interval(), 1500);

    QElapsedTimer clock;
    clock.start();
    // The timer needs a running event loop. The limit of five seconds makes a timer that never
    // fires a failed test instead of an endless one.
    while (!shown(named<controls::FlatButton>(w, "saveSettingsButton")) && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // A coarse QTimer may fire 5 percent early, here 75 ms, and the clock starts a little after
    // the timer. The bound therefore lies below 1500.
    EXPECT_GE(clock.elapsed(), 1400);
    expectSavingLook(*w);
    EXPECT_FALSE(named<QTimer>(w, "savingLookTimer")->isActive());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OptionsWindowTest, ARightClickOnlyTicksTheBoxAndALaterLeftClickCreatesTheFile) {
    auto w = create();
    click(named<controls::FlatCheckBox>(w, "enableSavingBox"), Qt::RightButton);
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "enableSavingBox")->checked());
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(named<QTimer>(w, "savingLookTimer")->isActive());
    expectNotSavingLook(*w, kNotSaving);

    // The box was already ticked, so this click takes the tick away and still creates the file:
    // what counts is the left click, not the state of the box.
    click(named<controls::FlatCheckBox>(w, "enableSavingBox"));
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "enableSavingBox")->checked());
    EXPECT_TRUE(QFileInfo(file()).isFile());
    EXPECT_EQ(named<QLabel>(w, "savingHint")->text(), "Datei wurde erstellt ...");
    EXPECT_TRUE(named<QTimer>(w, "savingLookTimer")->isActive());
}

TEST_F(OptionsWindowTest, AFolderThatCannotBeMadeIsReportedAndNothingChanges) {
    RefusingFolder locked(home.file("locked"), RefusingFolder::Kind::ReadOnly);
    if (!locked.ready())
        GTEST_SKIP() << "cannot make a read-only folder here";
    // Has to be set before create(); the window would otherwise use the writable folder from
    // SetUp().
    fake->appData = locked.path();
    auto w = create();
    click(named<controls::FlatCheckBox>(w, "enableSavingBox"));
    ASSERT_EQ(errors.size(), 1);
    // The message names the product folder, the first one that could not be made, and not the
    // settings file below it.
    EXPECT_TRUE(errors[0].contains(locked.path() + "/Bildfang")) << errors[0].toStdString();
    EXPECT_EQ(named<QLabel>(w, "savingHint")->text(), kNotSaving);
    // A running timer would switch to the saving look later, although there is no file.
    EXPECT_FALSE(named<QTimer>(w, "savingLookTimer")->isActive());
}

TEST_F(OptionsWindowTest, SavingWritesTheKeysInOrderHidesTheWindowAndWritesTheProxyKeys) {
    // An empty file is enough to have saving on, and it leaves the order of the keys wholly to the
    // save.
    putFile("");
    auto w = create();
    w->show();
    options.edit([](settings::OptionState& s) { s.clipboard = false; });
    options.edit([](settings::OptionState& s) { s.timestamp = true; });
    options.edit([](settings::OptionState& s) { s.frameColor = gfx::rgb(18, 52, 86); });
    options.edit([](settings::OptionState& s) {
        s.stamp = {QStringLiteral("Liberation Serif"), QStringLiteral("$00563412"), 14};
    });
    options.edit([](settings::OptionState& s) {
        s.openInBrowser = true;
    }); // the upload panel's own button writes this one
    click(named<controls::FlatButton>(w, "saveSettingsButton"));

    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Hiding is the sign of success; after a failed save the window stays open.
    EXPECT_TRUE(w->isHidden());
    const QByteArray saved = readBytes(file());
    EXPECT_TRUE(saved.startsWith("[MainSettings]\r\ncbClipBoard=0\r\ncbTimeStamp=1\r\n"
                                 "BorderColor=$00563412\r\n[SnippetSettings]\r\n"
                                 "fName=Liberation Serif\r\nfColor=$00563412\r\nfSize=14\r\n"
                                 "[ProxySettings]\r\ntfProxyUser=\r\n"
                                 "tfProxyServer=\r\ntfPort=\r\ntfPW=\r\n"))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("Coming soon"));
    // openInBrowser was changed above, yet its section must be missing: this button leaves the
    // upload keys alone.
    EXPECT_FALSE(saved.contains("PickHostSettings"));
    // The placeholders are no password: nothing to protect, no key made.
    EXPECT_FALSE(QFileInfo::exists(home.file("data/Bildfang/secret.key")));
}

TEST_F(OptionsWindowTest, AWriteProtectedFileStopsSavingWithAnErrorNamingIt) {
    // The order matters: the folder is set up first and still takes writes, putFile() fills it,
    // and makeRefusing() then shuts it. Refusing from the start would keep the test's own file
    // out.
    RefusingFolder disk(home.file("config/Bildfang"), RefusingFolder::Kind::Full);
    if (!disk.ready())
        GTEST_SKIP() << "cannot make a folder that refuses writes here";
    putFile("[MainSettings]\r\ncbTimeStamp=0\r\n");
    disk.makeRefusing();
    auto w = create();
    w->show();
    options.edit([](settings::OptionState& s) { s.timestamp = true; });
    click(named<controls::FlatButton>(w, "saveSettingsButton"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(file())) << errors[0].toStdString();
    // The window stays open, so the changed option is not lost to the user.
    EXPECT_FALSE(w->isHidden());
    // The old content must be whole: a failed save may not leave a shortened or half-written file.
    EXPECT_EQ(readBytes(file()), "[MainSettings]\r\ncbTimeStamp=0\r\n");
    EXPECT_FALSE(QFileInfo::exists(home.file("data/Bildfang/secret.key")));
}

TEST_F(OptionsWindowTest, ASettingsLockKeptByAnotherProgramIsSaidWithinTheWaitAndNothingChanges) {
    putFile("[MainSettings]\r\ncbTimeStamp=0\r\n");
    // Holding the lock file beside the settings file plays the part of a second program in the
    // middle of its own write.
    LockHolder stuck(home.file("config/Bildfang/Settings/.Settings.ini.lock"));
    ASSERT_TRUE(stuck.held());
    auto w = create();
    w->show();
    options.edit([](settings::OptionState& s) { s.timestamp = true; });
    QElapsedTimer clock;
    clock.start();
    click(named<controls::FlatButton>(w, "saveSettingsButton"));
    // The click blocks while the save waits for the lock, so its duration is the waiting time. The
    // extra 1500 ms are for slow machines.
    EXPECT_LT(clock.elapsed(), platform::kLockWait.count() + 1500);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(file())) << errors[0].toStdString();
    // This word sets the message apart from that of a write the disk refused.
    EXPECT_TRUE(errors[0].contains("Sperre")) << errors[0].toStdString();
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(readBytes(file()), "[MainSettings]\r\ncbTimeStamp=0\r\n");

    // The window goes on working: once the other program lets go, saving does.
    stuck.release();
    // No new edit is needed: the failed save left the changed option in the state, and this click
    // writes it.
    click(named<controls::FlatButton>(w, "saveSettingsButton"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(readBytes(file()).contains("cbTimeStamp=1"));
}

TEST_F(OptionsWindowTest, WithSavingOffNothingTouchesTheDisk) {
    auto w = create();
    w->show();
    options.edit([](settings::OptionState& s) { s.timestamp = true; });
    // The dialogs are answered by these functions, so no real dialog opens and blocks the test.
    w->frameColorDialog.answer = [](gfx::ColorValue) { return gfx::clRed; };
    w->stampFontDialog.answer = [](const gfx::Font& f) { return f; };
    click(named<controls::FlatButton>(w, "frameColorButton"));
    click(named<controls::FlatButton>(w, "stampFontButton"));
    click(named<controls::FlatButton>(w, "uploadSettingsButton"));
    // With no file there is nothing to save to, so the button offers just to close the panel; with
    // a file it reads "Speichern".
    EXPECT_EQ(named<controls::FlatButton>(w, "uploadSaveButton")->caption(), "Ok");
    click(named<controls::FlatButton>(w, "uploadSaveButton"));
    // The button is hidden while saving is off. Triggering it all the same shows that its handler
    // also checks for the file.
    named<controls::FlatButton>(w, "saveSettingsButton")->click();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(w->isHidden()); // only a saved window closes itself
    EXPECT_EQ(tree(home.path()), QStringList{"config"});
}

TEST_F(OptionsWindowTest, DeletingRemovesTheProductFolderKeepsTheValuesAndSavingCanStartAgain) {
    putFile("[MainSettings]\r\ncbTimeStamp=1\r\n");
    // A file beside the settings folder shows that the whole product folder is removed and not
    // just the part with the settings.
    ASSERT_TRUE(writeBytes(home.file("config/Bildfang/other.txt"), "x"));
    auto w = create();
    options.edit([](settings::OptionState& s) { s.openInBrowser = true; });
    click(named<controls::FlatButton>(w, "deleteSettingsButton"));
    EXPECT_FALSE(QFileInfo::exists(home.file("config/Bildfang")));
    // Deletion goes through the platform, with a single call for the top folder.
    EXPECT_EQ(fake->deletedPaths, QStringList{home.file("config/Bildfang")});
    expectNotSavingLook(*w, kNotSaving);
    EXPECT_EQ(named<QLabel>(w, "savingHint")->width(), 138);
    // One value came from the file and the other from an edit that was never saved; both outlast
    // the deletion.
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "timestampBox")->checked());
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "openInBrowserBox")->checked());
    EXPECT_EQ(w->settingsFolder, home.file("config/Bildfang/Settings"));

    // The path was kept, so saving can start over. The new file is empty again, although the
    // window still holds values.
    click(named<controls::FlatCheckBox>(w, "enableSavingBox"));
    EXPECT_TRUE(QFileInfo(file()).isFile());
    EXPECT_EQ(QFileInfo(file()).size(), 0);
}

TEST_F(OptionsWindowTest, DeletingAlsoRemovesTheProxyKeyFile) {
    putFile("[MainSettings]\r\n");
    auto w = create();
    click(named<controls::FlatButton>(w, "saveSettingsButton"));
    // The key an earlier version made for the placeholder it stored as a password.
    settings::SecretBox(home.file("data/Bildfang/secret.key")).protect("Coming soon ...");
    // Makes sure there is a key to delete; otherwise the check after the click would prove
    // nothing.
    ASSERT_TRUE(QFileInfo(home.file("data/Bildfang/secret.key")).isFile());
    // The save above has hidden the window, but click() reaches its buttons all the same.
    click(named<controls::FlatButton>(w, "deleteSettingsButton"));
    EXPECT_FALSE(QFileInfo::exists(home.file("data/Bildfang")));
    // Only the product's own folder goes. The folder above it is shared with other programs and
    // must stay.
    EXPECT_TRUE(QFileInfo(home.file("data")).isDir());
}

TEST_F(OptionsWindowTest, AnUnreadableFileIsReportedOnceAtStart) {
    putFile("[MainSettings]\r\ncbTimeStamp=1\r\n");
    // Bigger than any settings file is read; sparse, so it costs no disk.
    ASSERT_TRUE(QFile::resize(file(), qint64(65) * 1024 * 1024));
    auto w = create();
    // One message for the whole file, not one for each key that could not be read.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(file())) << errors[0].toStdString();
    // The file exists, so saving counts as on even though its content was not usable.
    expectSavingLook(*w);
    // The file says 1, but the default stands because nothing was read.
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "timestampBox")->checked());
}

TEST_F(OptionsWindowTest, AStartClearsStaleTemporariesOfTheSettingsFile) {
    putFile("[MainSettings]\r\n");
    const QString stale = home.file("config/Bildfang/Settings/.Settings.ini.k3x9a1");
    const QString fresh = home.file("config/Bildfang/Settings/.Settings.ini.b7q2");
    for (const QString& name : {stale, fresh})
        ASSERT_TRUE(writeBytes(name, "[MainSettings]\r\n"));
    // Both names have the form of a temporary file, so age alone tells them apart. This one is set
    // back by an hour, and setFileTime() needs the file to be open.
    QFile old(stale);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                QFileDevice::FileModificationTime));
    auto w = create();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh)); // a program may be writing it
}

TEST_F(OptionsWindowTest, ShowingTheFileOpensItsFolder) {
    putFile("");
    auto w = create();
    click(named<controls::FlatButton>(w, "showFileButton"));
    const QString folder = home.file("config/Bildfang/Settings");
    EXPECT_EQ(fake->openedFolders, QStringList{folder});
    EXPECT_TRUE(errors.isEmpty());

    // No file manager answers: said, naming the folder.
    fake->openFails = true;
    click(named<controls::FlatButton>(w, "showFileButton"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(folder)) << errors[0].toStdString();

    // The opener starts but finds no file manager (xdg-open with nothing
    // behind it): said once it has given up.
    fake->openFails = false;
    fake->openRefusedLater = true;
    click(named<controls::FlatButton>(w, "showFileButton"));
    // The refusal comes through the event loop, so right after the click there is still just the
    // earlier message.
    EXPECT_EQ(errors.size(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 2);
    // For the user both failures are the same, so the wording must not differ.
    EXPECT_EQ(errors[1], errors[0]);
    fake->openRefusedLater = false;

    // The folder is gone: said without asking a file manager.
    QDir(folder).removeRecursively();
    click(named<controls::FlatButton>(w, "showFileButton"));
    // The three clicks before left one entry each, the failed ones included. The count shows that
    // this fourth click added none.
    EXPECT_EQ(fake->openedFolders.size(), 3);
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[2].contains(folder) && errors[2].contains("existiert nicht"))
        << errors[2].toStdString();
}

TEST_F(OptionsWindowTest, TheUploadPanelSavesWithAFileAndItsCancelKeepsTheBoxes) {
    auto w = create();
    click(named<controls::FlatButton>(w, "uploadSettingsButton"));
    EXPECT_TRUE(shown(named<controls::RingPanel>(w, "uploadPanel")));
    // The boxes change the options at once, so cancelling closes the panel without taking the
    // clicks back.
    click(named<controls::FlatCheckBox>(w, "keepLocalCopyBox"));
    click(named<controls::FlatCheckBox>(w, "openInBrowserBox"));
    click(named<controls::FlatButton>(w, "uploadCancelButton"));
    EXPECT_FALSE(shown(named<controls::RingPanel>(w, "uploadPanel")));
    EXPECT_FALSE(named<controls::FlatCheckBox>(w, "keepLocalCopyBox")->checked());
    EXPECT_TRUE(named<controls::FlatCheckBox>(w, "openInBrowserBox")->checked());

    // The file turns up while the window is open. The changed caption below shows that the panel
    // looks for it when it opens and does not rely on the state at the start.
    putFile("");
    click(named<controls::FlatButton>(w, "uploadSettingsButton"));
    EXPECT_EQ(named<controls::FlatButton>(w, "uploadSaveButton")->caption(), "Speichern");
    click(named<controls::FlatButton>(w, "uploadSaveButton"));
    EXPECT_FALSE(shown(named<controls::RingPanel>(w, "uploadPanel")));
    // The exact content matters: the panel writes its own section and none of the other options.
    EXPECT_EQ(readBytes(file()), "[PickHostSettings]\r\ncbShare=0\r\ncbBrowser=1\r\n");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OptionsWindowTest, TheFrameColourDialogOpensWithWhatItLastReturned) {
    auto w = create();
    QVector<gfx::ColorValue> shownColours;
    std::optional<gfx::ColorValue> reply = gfx::rgb(1, 2, 3);
    // Captured by reference, so the test can change the reply between clicks. The list keeps the
    // colour that each opening of the dialog was given.
    w->frameColorDialog.answer = [&](gfx::ColorValue c) {
        shownColours << c;
        return reply;
    };
    click(named<controls::FlatButton>(w, "frameColorButton"));
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->color(), gfx::rgb(1, 2, 3));
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->colorBorder(), gfx::rgb(1, 2, 3));

    options.edit([](settings::OptionState& s) {
        s.frameColor = gfx::clLime;
    }); // not what the dialog shows next
    // An empty reply stands for a cancelled dialog.
    reply.reset();
    click(named<controls::FlatButton>(w, "frameColorButton"));
    EXPECT_EQ(named<controls::FlatButton>(w, "frameColorButton")->color(), gfx::clLime);
    click(named<controls::FlatButton>(w, "frameColorButton"));
    // Black comes first although the button shows silver, then the last answer twice. The lime set
    // by the edit never reaches the dialog, and the cancelled round does not change what it
    // remembers.
    EXPECT_EQ(shownColours,
              (QVector<gfx::ColorValue>{gfx::clBlack, gfx::rgb(1, 2, 3), gfx::rgb(1, 2, 3)}));
}

TEST_F(OptionsWindowTest, TheFontDialogSetsTheStampFontAndGivesItToTheSnippetCanvas) {
    putFile("[SnippetSettings]\r\nfName=Liberation Mono\r\nfSize=30\r\n");
    auto w = create();
    QVector<gfx::Font> shownFonts;
    std::optional<gfx::Font> reply = gfx::Font{"Liberation Serif", 32, gfx::clBlue};
    w->stampFontDialog.answer = [&](const gfx::Font& f) {
        shownFonts << f;
        return reply;
    };
    QVector<gfx::Font> canvas;
    // The signal is sent during the click, so the connection has to be there before it.
    QObject::connect(w.get(), &OptionsWindow::snippetFontChosen,
                     [&](const gfx::Font& f) { canvas << f; });

    click(named<controls::FlatButton>(w, "stampFontButton"));
    EXPECT_EQ(options.state().stamp.name, "Liberation Serif");
    EXPECT_EQ(options.state().stamp.size, 24); // 32 pixels are 24 points
    EXPECT_EQ(options.state().stamp.color, "clBlue");
    ASSERT_EQ(canvas.size(), 1);
    EXPECT_EQ(canvas[0].name, "Liberation Serif");
    EXPECT_EQ(canvas[0].height, 32);
    EXPECT_EQ(canvas[0].color, gfx::clBlue);

    // From here the dialog is cancelled: the stamp font stays, and the canvas gets no second
    // signal.
    reply.reset();
    click(named<controls::FlatButton>(w, "stampFontButton"));
    EXPECT_EQ(options.state().stamp.name, "Liberation Serif");
    EXPECT_EQ(canvas.size(), 1);
    ASSERT_EQ(shownFonts.size(), 2);
    // First the designed font, not the stored stamp font; then the last answer.
    EXPECT_EQ(shownFonts[0].name, "Arial");
    EXPECT_EQ(shownFonts[0].height, 13);
    EXPECT_EQ(shownFonts[0].color, gfx::clRed);
    EXPECT_EQ(shownFonts[1].name, "Liberation Serif");
    EXPECT_EQ(shownFonts[1].height, 32);
}

// The target is chosen where the account field was, stored with the other
// upload keys, and read back at the next start; a stored target whose
// definition is gone stays chosen and says so.
TEST_F(OptionsWindowTest, TheUploadTargetIsChosenStoredAndReadBack) {
    QStringList others{"Chevereto", "Zipline"};
    // The list is read through a reference, so changing it further down changes what the next
    // window is offered.
    settings::setUploadTargetSource([&] {
        return settings::UploadTargetNames{"host.example", others};
    });
    putFile("");
    auto caption = [](const std::unique_ptr<OptionsWindow>& w) {
        return named<controls::FlatButton>(w, "targetNameButton")->caption();
    };
    {
        // The block ends this window before the next one is made, so the second can know the
        // choice from the file alone.
        auto w = create();
        click(named<controls::FlatButton>(w, "uploadSettingsButton"));
        EXPECT_TRUE(shown(named<settings::UploadTargetChooser>(w, "uploadTargetChooser")));
        EXPECT_FALSE(shown(named<QWidget>(w, "uploadUserField")));
        // Nothing is stored yet, so the installation's own host is shown. It comes first in the
        // round, ahead of the two others.
        EXPECT_EQ(caption(w), "host.example");
        auto* next = named<controls::FlatButton>(w, "nextTargetButton");
        click(next);
        click(next);
        EXPECT_EQ(caption(w), "Zipline");
        click(next); // round to the start
        EXPECT_EQ(caption(w), "host.example");
        // One step back from the first entry goes round to the last.
        click(named<controls::FlatButton>(w, "previousTargetButton"));
        EXPECT_EQ(options.state().uploadTarget, "Zipline");
        click(named<controls::FlatButton>(w, "uploadSaveButton"));
        EXPECT_EQ(readBytes(file()),
                  "[PickHostSettings]\r\ncbShare=1\r\ncbBrowser=0\r\nUploader=Zipline\r\n");
    }
    // Takes away the definition of the stored target, as if it had been removed between two
    // starts.
    others = {"Chevereto"};
    {
        auto w = create();
        // The stored name is kept although it is no longer on offer; dropping it would change the
        // user's choice without a word.
        EXPECT_EQ(options.state().uploadTarget, "Zipline");
        click(named<controls::FlatButton>(w, "uploadSettingsButton"));
        EXPECT_EQ(caption(w), "Zipline (fehlt)");
        click(
            named<controls::FlatButton>(w, "nextTargetButton")); // back to the installation's host
        click(named<controls::FlatButton>(w, "uploadSaveButton"));
        // The installation's host is stored as an empty value. The key itself stays in the file,
        // so the old name is overwritten.
        EXPECT_EQ(readBytes(file()),
                  "[PickHostSettings]\r\ncbShare=1\r\ncbBrowser=0\r\nUploader=\r\n");
        EXPECT_EQ(options.state().uploadTarget, "");
    }
    // The source refers to a local list of this test and must be taken back before that list is
    // gone.
    settings::setUploadTargetSource({});
}
