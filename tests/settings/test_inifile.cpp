#include "FileHelpers.h"
#include "base/Errors.h"
#include "settings/IniFile.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using settings::IniFile;

TEST(IniFileRead, FollowsTheProfileRules) {
    struct Case {
        const char* name;
        QByteArray file;
        const char* section;
        const char* key;
        QString expected; // the default is "<default>"
    } cases[] = {
        {"names match without regard to case", "[MainSettings]\r\ncbClipBoard=0\r\n",
         "mainSETTINGS", "cbClipboard", "0"},
        {"CR only", "[A]\rx=1\rk=v\r", "A", "k", "v"},
        {"LF only", "[A]\nx=1\nk=v\n", "A", "k", "v"},
        {"no final line end", "[A]\r\nk=v", "A", "k", "v"},
        {"the first of two equal keys", "[A]\r\nK=first\r\nk=second\r\n", "A", "k", "first"},
        {"a line without '=' is no key", "[A]\r\nk\r\n", "A", "k", "<default>"},
        {"junk lines in between", "[A]\r\n; note\r\ngarbage line\r\nk=v\r\n", "A", "k", "v"},
        {"blanks around names and values", "  [ A ]  \r\n \t k  =  v w \t\r\n", "A", "k", "v w"},
        {"'=' inside the value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"one pair of quotes removed", "[A]\r\nk=\"Comic Sans\"\r\n", "A", "k", "Comic Sans"},
        {"an empty value is empty text", "[A]\r\nk=\r\n", "A", "k", ""},
        {"a missing key", "[A]\r\nother=1\r\n", "A", "k", "<default>"},
        {"a missing section", "[B]\r\nk=1\r\n", "A", "k", "<default>"},
        {"a key of the next section", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", "<default>"},
        {"a key before any section", "k=1\r\n[A]\r\n", "A", "k", "<default>"},
        {"8-bit text", "[A]\r\nk=M\xFCller\r\n", "A", "k", QString::fromUtf8("Müller")},
        {"an empty file", "", "A", "k", "<default>"},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path, c.file));
        const IniFile ini(path);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
    }
}

TEST(IniFileRead, AMissingFileGivesEveryDefault) {
    TempDir tmp;
    const IniFile ini(tmp.file("Settings.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    EXPECT_TRUE(ini.ReadBool("A", "k", true));
    EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
    EXPECT_FALSE(IniFile(QString()).exists());
}

TEST(IniFileRead, BinaryJunkGivesDefaults) {
    std::mt19937 random(5);
    QByteArray junk(64 * 1024, '\0');
    for (char& byte : junk)
        byte = static_cast<char>(random() & 0xFF);
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, junk));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MainSettings", "cbClipboard", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("SnippetSettings", "fSize", 10), 10);
    // A write still lands, and the junk before it is kept byte for byte
    // except for the line ends it is given.
    ini.WriteString("MainSettings", "cbTimeStamp", "1");
    EXPECT_EQ(IniFile(path).ReadString("MainSettings", "cbTimeStamp", "d"), "1");
}

TEST(IniFileWrite, ChangesOnlyWhatItMust) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"replaces in place", "[A]\r\nx=1\r\nk=old\r\ny=2\r\n", "A", "k", "new",
         "[A]\r\nx=1\r\nk=new\r\ny=2\r\n"},
        {"keeps the file's spelling of the name", "[MainSettings]\r\ncbClipBoard=1\r\n",
         "MAINSETTINGS", "cbClipboard", "0", "[MainSettings]\r\ncbClipBoard=0\r\n"},
        {"a new key goes to the end of its section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "k",
         "v", "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"a new section goes to the end of the file", "[A]\r\nx=1\r\n", "B", "k", "v",
         "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"an empty file", "", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"a file without a final line end", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"LF and CR lines end in CR LF", "[A]\nx=1\ry=2\n", "A", "x", "3", "[A]\r\nx=3\r\ny=2\r\n"},
        {"of two equal keys the first changes", "[A]\r\nk=1\r\nk=2\r\n", "A", "K", "3",
         "[A]\r\nk=3\r\nk=2\r\n"},
        {"comments and lines without '=' stay", "; note\r\n[A]\r\njunk\r\nk=1\r\n", "A", "k", "2",
         "; note\r\n[A]\r\njunk\r\nk=2\r\n"},
        {"blanks around a replaced value go", "[A]\r\n  k =  1  \r\n", "A", "k", "2",
         "[A]\r\nk=2\r\n"},
        {"8-bit text", "", "A", "k", QString::fromUtf8("Größe"),
         "[A]\r\nk=Gr\xF6\xDF"
         "e\r\n"},
        {"an empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path, c.before));
        IniFile ini(path);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(readBytes(path), c.after);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value);
    }
}

TEST(IniFileWrite, NeverCreatesTheFile) {
    TempDir tmp;
    for (const QString& path :
         {tmp.file("Settings.ini"), tmp.file("no/such/folder/Settings.ini")}) {
        SCOPED_TRACE(path.toStdString());
        IniFile ini(path);
        ini.WriteString("A", "k", "v");
        ini.WriteBool("A", "b", true);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST(IniFileWrite, AMegabyteValueRoundTrips) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nbefore=1\r\n"));
    QString big(1024 * 1024, u'x');
    big[0] = u'a';
    big[big.size() - 1] = u'z';
    IniFile(path).WriteString("A", "big", big);
    IniFile(path).WriteString("A", "after", "2");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "big", ""), big);
    EXPECT_EQ(ini.ReadString("A", "before", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "after", ""), "2");
}

TEST(IniFileWrite, AValueWithALineBreakIsRefused) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    IniFile ini(path);
    for (const char* value : {"x\r\n[B]\r\ny=1", "x\ny", "x\r"}) {
        EXPECT_THROW(ini.WriteString("A", "k", value), bildfang::Error);
        EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n");
    }
}

TEST(IniFileWrite, KeepsTheFileModeAndALink) {
    TempDir tmp;
    const QString real = tmp.file("real.ini");
    const QString link = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(real, "[A]\r\n"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(real, link));
    IniFile(link).WriteString("A", "k", "v");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "[A]\r\nk=v\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFileWrite, AWriteProtectedFileGivesAnErrorNamingItAndStaysAsItWas) {
    TempDir tmp;
    RefusingFolder folder(tmp.file("locked"), RefusingFolder::Kind::Full);
    if (!folder.ready())
        GTEST_SKIP() << "cannot make a folder that refuses writes here";
    const QString path = folder.path() + "/Settings.ini";
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    folder.makeRefusing();
    IniFile ini(path);
    try {
        ini.WriteString("A", "k", "2");
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
    EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n");
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "1");
}

TEST(IniFileWrite, AFullDiskMidWriteLeavesTheOldFileWhole) {
    TempDir tmp;
    RefusingFolder folder(tmp.file("full"), RefusingFolder::Kind::Full, 64);
    if (!folder.ready())
        GTEST_SKIP() << "cannot make a small disk here";
    const QString path = folder.path() + "/Settings.ini";
    const QByteArray old = "[MainSettings]\r\ncbTimeStamp=1\r\n";
    ASSERT_TRUE(writeBytes(path, old));
    IniFile ini(path);
    EXPECT_THROW(ini.WriteString("MainSettings", "big", QString(256 * 1024, u'x')),
                 bildfang::FileError);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Settings.ini"});
    // The disk has room for small writes again at once.
    ini.WriteString("MainSettings", "cbTimeStamp", "0");
    EXPECT_EQ(readBytes(path), "[MainSettings]\r\ncbTimeStamp=0\r\n");
}
