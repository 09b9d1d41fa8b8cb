/*
 * Checks that createSettingsFile makes the folders and an empty settings file, keeps an existing
 * one and reports what stands in its way, and that removeStaleTemporaries deletes only old files
 * with the right kind of name. Each test builds its situation in a temporary folder, makes the
 * call and then looks at the error text or at what is left on disk. Failures are expected as a
 * FileError whose message names the path concerned. The cleanup is given the current time as an
 * argument, so ages can be arranged without waiting.
 */
#include "base/Errors.h"
#include "platform/posix/AtomicFile.h"
#include "settings/SettingsFile.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed ASSERT returns only from this helper, which must return void for that reason; the
    // calling test is marked as failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(CreateSettingsFile, MakesEveryMissingFolderAndAnEmptyFile) {
    TempDir tmp;
    const QString folder = tmp.file("a/b/Bildfang/Settings");
    settings::createSettingsFile(folder);
    EXPECT_TRUE(QFileInfo(folder + "/Settings.ini").isFile());
    EXPECT_EQ(QFileInfo(folder + "/Settings.ini").size(), 0);
}

TEST(CreateSettingsFile, LeavesAnExistingFileUntouched) {
    TempDir tmp;
    // The content is not what a new file would hold, so truncating or rewriting it would show.
    writeFile(tmp.file("Settings.ini"), "[Optionen]\r\ncbTimestamp=1\r\n");
    settings::createSettingsFile(tmp.path());
    EXPECT_EQ(readAll(tmp.file("Settings.ini")), "[Optionen]\r\ncbTimestamp=1\r\n");
}

TEST(CreateSettingsFile, ReadOnlyParentGivesAClearError) {
    TempDir tmp;
    RefusingFolder locked(tmp.file("locked"), RefusingFolder::Kind::ReadOnly);
    // Some environments cannot provide such a folder, and there the test is skipped because the
    // error could not be provoked.
    if (!locked.ready())
        GTEST_SKIP() << "cannot make a read-only folder here";
    try {
        settings::createSettingsFile(tmp.file("locked/Bildfang/Settings"));
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("locked/Bildfang")) << e.what();
        // The reason in German, the system's own words in brackets.
        EXPECT_TRUE(message.contains("schreibgeschützt") || message.contains("Zugriff verweigert"))
            << e.what();
    }
}

TEST(CreateSettingsFile, AFileInPlaceOfTheFolderGivesAnErrorNamingIt) {
    TempDir tmp;
    // A regular file stands where a parent folder is needed, so the Settings folder below it
    // cannot be made.
    writeFile(tmp.file("Bildfang"), "not a folder");
    try {
        settings::createSettingsFile(tmp.file("Bildfang/Settings"));
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Bildfang/Settings")) << e.what();
    }
}

TEST(CreateSettingsFile, SomethingThatIsNoRegularFileIsReported) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make; // makes `path`
    } cases[] = {
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }},
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p), 0644) == 0; }},
        {"a link to nothing", [](const QString& p) { return QFile::link(p + ".gone", p); }},
        {"a link to a folder",
         [](const QString& p) { return QDir().mkdir(p + ".d") && QFile::link(p + ".d", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const QString file = tmp.file("Settings.ini");
        ASSERT_TRUE(c.make(file));
        try {
            settings::createSettingsFile(tmp.path());
            ADD_FAILURE() << "no error";
        } catch (const bildfang::FileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("keine gewöhnliche Datei"))
                << e.what();
        }
        // Creating a file through a dangling link would create the link's target. This shows that
        // the refusal came before anything was made there.
        EXPECT_FALSE(QFileInfo::exists(file + ".gone"));
    }
    // A link to a settings file is one.
    TempDir tmp;
    writeFile(tmp.file("elsewhere.ini"), "[A]\r\n");
    // What counts is the file at the end of the link: a regular one is accepted and its content is
    // left alone.
    ASSERT_TRUE(QFile::link(tmp.file("elsewhere.ini"), tmp.file("Settings.ini")));
    settings::createSettingsFile(tmp.path());
    EXPECT_EQ(readAll(tmp.file("elsewhere.ini")), "[A]\r\n");
}

TEST(LeftoverTemporaries, OnlyOursAndOnlyOldOnesGo) {
    using namespace std::chrono;
    TempDir tmp;
    // A temporary's name is a dot, the real file name, another dot and a suffix of lower-case
    // letters and digits. The longest suffix here has 13 characters.
    const QStringList ours{".Settings.ini.3w5e11264sgsf", ".Settings.ini.0", ".Bild.png.k2j"};
    // Each name misses the pattern in one way, such as capitals, a hyphen, no leading dot, an
    // empty file name or a 14-character suffix. The lock file would fit by its letters alone and
    // must be spared all the same.
    const QStringList others{"Settings.ini",
                             ".Settings.ini.lock",
                             ".Settings.ini.ABC",
                             ".Settings.ini.x-1",
                             "Settings.ini.3w5e1",
                             "..abc",
                             ".Settings.ini.12345678901234",
                             ".hidden"};
    for (const QString& name : ours + others)
        writeFile(tmp.file(name), "x");
    QDir().mkdir(tmp.file(".folder.abc"));
    const QString young = ".Settings.ini.young1";
    const auto now = system_clock::now();
    for (const QString& name : ours + others) {
        QFile f(tmp.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Moves the files 600 seconds into the past, so kStaleTemporaryAge must not be longer than
        // that for this test to hold. The names in others are aged too, so that only their names
        // can save them.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                  QFileDevice::FileModificationTime));
    }
    writeFile(tmp.file(young), "x"); // changed just now: a program may be writing it

    // The return value is the number of files removed, here 3.
    EXPECT_EQ(platform::removeStaleTemporaries(tmp.path(), now, settings::kStaleTemporaryAge),
              ours.size());
    QStringList left =
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = others + QStringList{young, ".folder.abc"};
    // Both lists are sorted the same way because the order of a folder listing need not match the
    // order in which the names were put together.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}
