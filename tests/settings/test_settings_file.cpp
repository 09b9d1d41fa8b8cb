#include "base/Errors.h"
#include "settings/SettingsFile.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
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
    writeFile(tmp.file("Settings.ini"), "[Optionen]\r\ncbTimestamp=1\r\n");
    settings::createSettingsFile(tmp.path());
    EXPECT_EQ(readAll(tmp.file("Settings.ini")), "[Optionen]\r\ncbTimestamp=1\r\n");
}

TEST(CreateSettingsFile, ReadOnlyParentGivesAClearError) {
    TempDir tmp;
    RefusingFolder locked(tmp.file("locked"), RefusingFolder::Kind::ReadOnly);
    if (!locked.ready())
        GTEST_SKIP() << "cannot make a read-only folder here";
    try {
        settings::createSettingsFile(tmp.file("locked/Bildfang/Settings"));
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("locked/Bildfang")) << e.what();
    }
}

TEST(CreateSettingsFile, AFileInPlaceOfTheFolderGivesAnErrorNamingIt) {
    TempDir tmp;
    writeFile(tmp.file("Bildfang"), "not a folder");
    try {
        settings::createSettingsFile(tmp.file("Bildfang/Settings"));
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Bildfang/Settings")) << e.what();
    }
}
