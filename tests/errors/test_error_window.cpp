// The error window: what the library check and the save window put in it,
// its copy and report-file commands, and the way back to the folder chooser.
#include "app/AppWindows.h"
#include "base/Errors.h"
#include "controls/FlatButton.h"
#include "controls/RingPanel.h"
#include "errors/ErrorWindow.h"
#include "save/SaveWindow.h"
#include "save/TlsLibraries.h"
#include "settings/InstallSettings.h"
#include "support/Mounts.h"
#include "support/Named.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// The singular header is also what a newly built window holds: the test with nothing missing
// expects this line alone, before any report has been made.
const QString kHeaderOne = "Folgende Datei konnte nicht gefunden werden:";
const QString kHeaderMany = "Folgende Dateien konnten nicht gefunden werden:";
const QString kLabelUpload = "Fehler - Bild konnte nicht hochgeladen werden.";

// A file that can't be opened reads as "<missing>", so a comparison can tell it from a file that
// is there but empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes an empty file, or empties an existing one. The ASSERT leaves only this helper: the calling
// test is marked as failed but runs on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(ErrorReport, HoldsTheMessageTheTimeAndTheContactsInTheirPlaces) {
    InstallSettings install;
    install.contactAddress = "https://a.example";
    install.socialAddress = "https://b.example";
    install.downloadAddress = "https://c.example";
    install.aboutLine = "Bildfang von Team";
    // The program's locale, whatever it is (LANG=C gives "24 Dec 2011"), has no say.
    const QDateTime when(QDate(2011, 12, 24), QTime(18, 5, 9));
    // The default locale is process-wide, so it is set just around the one call and put back to
    // the system's before the comparison; otherwise later tests in this process would run under C.
    QLocale::setDefault(QLocale::c());
    const QByteArray report = errorReport(errorMessageText({"eins", "zwei ä"}), when, install);
    QLocale::setDefault(QLocale::system());
    // The report is compared byte for byte: UTF-8 ("ä" is c3 a4), CRLF after each message line,
    // then two empty lines before the time. The three addresses follow in the order contact,
    // social, download, and the last line has no line end.
    EXPECT_EQ(report, QByteArray("Fehler: \r\n\r\n"
                                 "eins\r\nzwei \xc3\xa4\r\n\r\n\r\n"
                                 "Der Fehler trat um 18:05:09, am 24.12.2011 auf.\r\n\r\n"
                                 "Senden Sie mir diesen Fehler unter:\r\n"
                                 "https://a.example\r\nhttps://b.example\r\nhttps://c.example\r\n"
                                 "\r\n"
                                 "Bildfang von Team"));
}

TEST(ErrorWindow, IsBuiltHiddenWithItsPanelSize) {
    Program program;
    EXPECT_FALSE(errorWindow()->isVisible());
    EXPECT_EQ(errorWindow()->size(), QSize(409, 165));
    EXPECT_EQ(named<QLabel>(errorWindow(), "headline")->text(), "Fehler:");
    // isVisibleTo() asks whether the button would show if the window did. Plain isVisible() would
    // be false for any child here, because the window itself is hidden.
    EXPECT_FALSE(
        named<controls::FlatButton>(errorWindow(), "solveButton")->isVisibleTo(errorWindow()));
}

// The names in "present" are created in the folder; "expectedLines" is the window's whole text
// afterwards: header, one "- " line per missing file, hint, place.
struct LibraryCase {
    QStringList present;
    QStringList expectedLines;
};

TEST(MissingTlsLibraries, ListsWhatIsMissingWithTheRightNumberOfWords) {
    const QStringList all{"libeay32.dll", "libssl32.dll", "ssleay32.dll"};
    const QString hintOne = "Hinweis: Sie benötigen diese Datei, um Bilder hochzuladen.";
    const QString whereOne = "Diese muss im selben Pfad wie das Programm selbst sein.";
    const QString hintMany = "Hinweis: Sie benötigen diese Dateien, um Bilder hochzuladen.";
    const QString whereMany = "Diese müssen im selben Pfad wie das Programm selbst sein.";
    // With two of the three files there, one is missing and the wording is singular. With one or
    // none there, two or three are missing and it is plural. The missing names keep the order they
    // have in "all".
    const LibraryCase cases[] = {
        {{"libeay32.dll", "ssleay32.dll"}, {kHeaderOne, "- libssl32.dll", hintOne, whereOne}},
        {{"libssl32.dll"}, {kHeaderMany, "- libeay32.dll", "- ssleay32.dll", hintMany, whereMany}},
        {{},
         {kHeaderMany, "- libeay32.dll", "- libssl32.dll", "- ssleay32.dll", hintMany, whereMany}},
    };
    for (const LibraryCase& c : cases) {
        Program program;
        // Each case gets its own folder, so files made for an earlier case can't count as present
        // in the next.
        TempDir dir;
        for (const QString& name : c.present)
            touch(dir.file(name));
        // A folder of the right name is no library.
        QDir(dir.path()).mkdir("ssleay32.dll-not");
        program.windows->reportMissingLibraries(upload::missingFiles(all, dir.path()));
        EXPECT_EQ(errorWindow()->lines(), c.expectedLines) << c.present.join(",").toStdString();
        EXPECT_TRUE(errorWindow()->isVisible());
        EXPECT_EQ(named<QLabel>(errorWindow(), "headline")->text(), kLabelUpload);
    }
}

TEST(MissingTlsLibraries, WithEverythingThereLeavesTheWindowAsItWas) {
    Program program;
    TempDir dir;
    touch(dir.file("libssl.so.3"));
    // Absolute entries, as the installation may list them, are taken as they are.
    program.windows->reportMissingLibraries(
        upload::missingFiles({"libssl.so.3", dir.file("libssl.so.3")}, dir.path()));
    EXPECT_FALSE(errorWindow()->isVisible());
    EXPECT_EQ(errorWindow()->lines(), QStringList{kHeaderOne});
    EXPECT_EQ(named<QLabel>(errorWindow(), "headline")->text(), "Fehler:");

    // An empty list must not hide the window either: it may still be showing an earlier error.
    errorWindow()->show();
    program.windows->reportMissingLibraries(upload::missingFiles({"libssl.so.3"}, dir.path()));
    EXPECT_TRUE(errorWindow()->isVisible());

    // Without a list from the installation, the OpenSSL objects we run with are checked.
    const QStringList loaded = upload::tlsLibraryFiles(InstallSettings{});
    ASSERT_EQ(loaded.size(), 2);
    // The folder given doesn't exist, so a bare name would be looked up there and reported. The
    // list comes back empty only if both entries are absolute paths to existing files.
    EXPECT_TRUE(upload::missingFiles(loaded, "/nonexistent").isEmpty())
        << loaded.join(" ").toStdString();
}

TEST(ErrorWindowCommands, CopyAndReportFileCarryTheSameLines) {
    Program program;
    TempDir desktop;
    program.fake.desktop = desktop.path();
    // The desktop folder is still empty, so this one name is reported as missing and gives the
    // window its four lines.
    program.windows->reportMissingLibraries(upload::missingFiles({"libssl32.dll"}, desktop.path()));
    const QByteArray expected = "Folgende Datei konnte nicht gefunden werden:\r\n- libssl32.dll\r\n"
                                "Hinweis: Sie benötigen diese Datei, um Bilder hochzuladen.\r\n"
                                "Diese muss im selben Pfad wie das Programm selbst sein.\r\n";
    // Clicked twice, the text must be on the clipboard once: the second copy replaces the first
    // and doesn't add to it.
    named<controls::FlatButton>(errorWindow(), "copyMessageButton")->click();
    named<controls::FlatButton>(errorWindow(), "copyMessageButton")->click();
    EXPECT_EQ(program.fake.clipboardText().toUtf8(), expected);

    named<controls::FlatButton>(errorWindow(), "writeReportButton")->click();
    named<controls::FlatButton>(errorWindow(), "writeReportButton")->click(); // overwrites
    const QByteArray report = readAll(desktop.file("Bildfang - errors.txt"));
    // Only the start is compared, up to the words before the time, since the time differs from run
    // to run.
    EXPECT_TRUE(report.startsWith("Fehler: \r\n\r\n" + expected + "\r\n\r\nDer Fehler trat um "))
        << report.toStdString();
    EXPECT_FALSE(report.endsWith("\r\n"));
    // One entry, hidden files included: the second report replaced the first, and no temporary
    // file was left beside it.
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ErrorWindowCommands, AReportThatCannotBeWrittenFailsAndKeepsTheOldOne) {
    Program program;
    TempDir tmp;
    RefusingFolder desktop(tmp.file("Desktop"), RefusingFolder::Kind::Full, 64);
    if (!desktop.ready())
        GTEST_SKIP() << "cannot make a refusing folder here";
    desktop.makeWritable();
    // The old report has to be written before the filler takes the remaining room. Its text "alt"
    // shows at the end whether the failed attempts touched it.
    QFile old(desktop.path() + "/Bildfang - errors.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // Fill the rest of the folder so the report has no room.
    QFile filler(desktop.path() + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers, so a write can succeed though the disk has no room left; flush() makes the
    // failure show. The loop ends at the first short write or failed flush.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    program.fake.desktop = desktop.path();
    // 200 lines of 200 characters, each with its CRLF, make 40,400 bytes, nearly ten filler
    // blocks. A remainder smaller than one block can't hold that.
    errorWindow()->setLines(QStringList(200, QString(200, 'e')));
    // The command hands the failure to its caller; the button shows it in the error box.
    EXPECT_THROW(errorWindow()->writeReportToDesktop(), bildfang::FileError);
    // Emptied so that the count below covers the button's click alone.
    program.errorBoxes.clear();
    named<controls::FlatButton>(errorWindow(), "writeReportButton")->click();
    EXPECT_EQ(program.errorBoxes.size(), 1);
    EXPECT_EQ(readAll(desktop.path() + "/Bildfang - errors.txt"), "alt");
    // The two files are the old report and the filler; a half-written or temporary report would
    // make a third.
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ErrorWindowCommands, WithoutADesktopNothingIsWrittenElsewhere) {
    Program program;
    program.fake.desktop.clear();
    EXPECT_THROW(errorWindow()->writeReportToDesktop(), bildfang::FileError);
    // A relative name is looked up in the working directory, where a report could land if the
    // empty folder name were used as a path.
    EXPECT_FALSE(QFileInfo::exists("Bildfang - errors.txt"));
}

TEST(ErrorWindowCommands, TheReportGoesToThePicturesFolderWithoutADesktopAndIsRefusedWithoutAny) {
    Program program;
    TempDir home;
    QDir().mkpath(home.file("Bilder"));
    // The path is set but the folder doesn't exist, so the choice must depend on the folder being
    // there, not on the path being non-empty. The missing folder must not be created either, as
    // checked below.
    program.fake.desktop = home.file("Desktop"); // never made
    program.fake.pictures = home.file("Bilder");
    program.fake.home = home.path();
    program.windows->reportMissingLibraries(upload::missingFiles({"libssl32.dll"}, home.path()));
    named<controls::FlatButton>(errorWindow(), "writeReportButton")->click();
    EXPECT_TRUE(QFileInfo(home.file("Bilder/Bildfang - errors.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(home.file("Desktop")));

    // Now the desktop and home paths lead to no folder and the pictures path is empty, so no place
    // is left and the command throws.
    program.fake.pictures.clear();
    program.fake.home = home.file("gone");
    EXPECT_THROW(errorWindow()->writeReportToDesktop(), bildfang::FileError);
}
