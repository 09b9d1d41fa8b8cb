/*
 * Checks how settings::IniFile reads and changes INI files on a real disk. A test usually puts
 * exact bytes in a fresh temporary folder with writeBytes, opens an IniFile on that path, reads or
 * writes keys, then compares both the values and the raw bytes from readBytes. The byte comparison
 * is what catches changed line ends, encodings or neighbouring lines that a value check would
 * miss. Failure tests expect bildfang::Error or FileError and then check that the old file is
 * still whole.
 */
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

// Each case is one file text and one lookup. The default "<default>" occurs in no file, so a key
// that was not found can be told from one with an empty value: "k=" must give "", while a bare "k"
// must give the default.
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
        // A new object for each case, so no answer can come from text that an earlier object had
        // read.
        const IniFile ini(path);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
    }
}

TEST(IniFileRead, AMissingFileGivesEveryDefault) {
    TempDir tmp;
    const IniFile ini(tmp.file("Settings.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("A", "k", "d"), "d");
    EXPECT_TRUE(ini.readBool("A", "k", true));
    EXPECT_EQ(ini.readInteger("A", "k", 7), 7);
    // An empty path must count as a missing file too, not as the current folder.
    EXPECT_FALSE(IniFile(QString()).exists());
}

TEST(IniFileRead, BinaryJunkGivesDefaults) {
    // The fixed seed makes the same 64 KiB of junk on every run, so a failure can be repeated.
    std::mt19937 random(5);
    QByteArray junk(64 * 1024, '\0');
    for (char& byte : junk)
        byte = static_cast<char>(random() & 0xFF);
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, junk));
    IniFile ini(path);
    EXPECT_EQ(ini.readString("MainSettings", "cbClipboard", "d"), "d");
    EXPECT_EQ(ini.readInteger("SnippetSettings", "fSize", 10), 10);
    // A write still lands, and the junk before it is kept byte for byte
    // except for the line ends it is given.
    ini.writeString("MainSettings", "cbTimeStamp", "1");
    // Read through a second object, which shows that the value reached the disk and is not just
    // remembered by the first one.
    EXPECT_EQ(IniFile(path).readString("MainSettings", "cbTimeStamp", "d"), "1");
}

// Each case gives the bytes before, one write and the exact bytes after. A replaced line is
// written anew as name=value, with the name as the file spells it: "  k =  1  " set to 2 becomes
// "k=2". Line ends become CR LF throughout, even on lines the write does not touch: in
// "[A]\nx=1\ry=2\n" the y line changes its end as well.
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
        {"UTF-8 text", "", "A", "k", QString::fromUtf8("Größe"),
         "[A]\r\nk=Gr\xC3\xB6\xC3\x9F"
         "e\r\n"},
        {"an empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path, c.before));
        IniFile ini(path);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readBytes(path), c.after);
        // The same object must see its own write, without being opened again.
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.value);
    }
}

TEST(IniFileWrite, NeverCreatesTheFile) {
    TempDir tmp;
    // One path lacks only the file, the other its folders as well; a write must make neither and
    // must not throw.
    for (const QString& path :
         {tmp.file("Settings.ini"), tmp.file("no/such/folder/Settings.ini")}) {
        SCOPED_TRACE(path.toStdString());
        IniFile ini(path);
        ini.writeString("A", "k", "v");
        ini.writeBool("A", "b", true);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(ini.readString("A", "k", "d"), "d");
    }
    // Hidden entries are listed too, so a leftover lock file or temporary would show up here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST(IniFileWrite, AMegabyteValueRoundTrips) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nbefore=1\r\n"));
    QString big(1024 * 1024, u'x');
    // Different first and last characters show up a value that was cut or shifted at either end,
    // which a run of equal letters could hide.
    big[0] = u'a';
    big[big.size() - 1] = u'z';
    IniFile(path).writeString("A", "big", big);
    // This second write has to carry the megabyte line along unchanged while it adds a short key
    // behind it.
    IniFile(path).writeString("A", "after", "2");
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "big", ""), big);
    EXPECT_EQ(ini.readString("A", "before", ""), "1");
    EXPECT_EQ(ini.readString("A", "after", ""), "2");
}

TEST(IniFileWrite, AValueWithALineBreakIsRefused) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    IniFile ini(path);
    // The first value would add a section [B] of its own if it were written as it stands. The
    // other two show that a lone LF or a lone CR, even at the very end, is refused as well, since
    // each ends a line when the file is read.
    for (const char* value : {"x\r\n[B]\r\ny=1", "x\ny", "x\r"}) {
        EXPECT_THROW(ini.writeString("A", "k", value), bildfang::Error);
        EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n");
    }
}

// Renaming a new file over the path would replace the link itself and could lose the mode. So the
// write goes through the link, and afterwards the link must still be one, with the new text and
// the old mode on the file behind it.
TEST(IniFileWrite, KeepsTheFileModeAndALink) {
    TempDir tmp;
    const QString real = tmp.file("real.ini");
    const QString link = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(real, "[A]\r\n"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(real, link));
    IniFile(link).writeString("A", "k", "v");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "[A]\r\nk=v\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions: read and
    // write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFileWrite, AWriteProtectedFileGivesAnErrorNamingItAndStaysAsItWas) {
    TempDir tmp;
    RefusingFolder folder(tmp.file("locked"), RefusingFolder::Kind::Full);
    if (!folder.ready())
        GTEST_SKIP() << "cannot make a folder that refuses writes here";
    const QString path = folder.path() + "/Settings.ini";
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    // The order matters: the file has to be in place before the folder starts to refuse writes.
    folder.makeRefusing();
    IniFile ini(path);
    try {
        ini.writeString("A", "k", "2");
        // FAIL leaves the test at once, so the checks after the try block run only when the error
        // was thrown.
        FAIL() << "no error";
    } catch (const bildfang::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
    EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n");
    // The refused "2" must not linger in the object either; it goes on giving what the file holds.
    EXPECT_EQ(ini.readString("A", "k", "d"), "1");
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
    // Every x takes one byte, so the new text is over 256 KiB, far more than the small disk is
    // meant to hold.
    EXPECT_THROW(ini.writeString("MainSettings", "big", QString(256 * 1024, u'x')),
                 bildfang::FileError);
    EXPECT_EQ(readBytes(path), old);
    // No temporary; the lock file writers share stays.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".Settings.ini.lock", "Settings.ini"}));
    // The disk has room for small writes again at once.
    ini.writeString("MainSettings", "cbTimeStamp", "0");
    // The same object is used again, so this also shows that the failed "big" key was not kept and
    // written along with the next change.
    EXPECT_EQ(readBytes(path), "[MainSettings]\r\ncbTimeStamp=0\r\n");
}

namespace {

// Makes UTF-16 bytes with a byte-order mark in front. Each QChar is one 16-bit unit, split into a
// high and a low byte: U+0421 gives 21 04 in little-endian order and 04 21 in big-endian. A
// character outside the 16-bit range is already two units in the QString and needs no special
// care.
QByteArray utf16(const QString& text, bool little) {
    QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(little ? low : high).append(little ? high : low);
    }
    return bytes;
}

} // namespace

TEST(IniFileText, ValuesInAnyScriptComeBackAsTheyWere) {
    const QString values[] = {QString::fromUtf8("/home/u/Снимки"), QString::fromUtf8("Φωτογραφίες"),
                              QString::fromUtf8("截图 スクリーン"),
                              QString::fromUtf8("/home/u/Фото €"), QString::fromUtf8("Größe 😀")};
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(writeBytes(path, "[Pfade]\r\nPath=old\r\n"));
        // The file is plain ASCII before the write, so nothing in it ties the new text to an 8-bit
        // encoding, and the value is expected as UTF-8. The emoji covers characters that take two
        // QChars and four UTF-8 bytes.
        IniFile(path).writeString("Pfade", "teilPfad", value);
        EXPECT_EQ(IniFile(path).readString("Pfade", "teilPfad", "<default>"), value);
        EXPECT_EQ(readBytes(path), "[Pfade]\r\nPath=old\r\nteilPfad=" + value.toUtf8() + "\r\n");
    }
}

// A write keeps the encoding the file already has, as long as the new value fits. In "M\xFCller"
// the lone FC is not valid UTF-8, so it is read as ü; adding "ä" then gives the single byte E4.
// Adding Cyrillic text cannot work that way, so the whole file turns into UTF-8 and the old ü
// becomes C3 BC. The NUL case passes its lengths, 12 and 17 bytes, because a plain C string would
// end at the NUL.
TEST(IniFileText, EightBitUtf16AndOddBytesAreReadAndNeverGarbledByAWrite) {
    const QString cyrillic = QString::fromUtf8("Снимки €");
    const QString umlaut = QString::fromUtf8("Müller");
    struct Case {
        const char* name;
        QByteArray before;
        QString readBefore; // value of [A] k before the write
        QString written;    // written to [A] w
        QByteArray after;
    } cases[] = {
        {"Latin-1 stays Latin-1 while it can", "[A]\r\nk=M\xFCller\r\n", umlaut,
         QString::fromUtf8("ä"), "[A]\r\nk=M\xFCller\r\nw=\xE4\r\n"},
        {"Latin-1 becomes UTF-8 when a value needs it", "[A]\r\nk=M\xFCller\r\n", umlaut, cyrillic,
         "[A]\r\nk=M\xC3\xBCller\r\nw=" + cyrillic.toUtf8() + "\r\n"},
        {"UTF-8 with a byte-order mark keeps it", "\xEF\xBB\xBF[A]\r\nk=M\xC3\xBCller\r\n", umlaut,
         cyrillic, "\xEF\xBB\xBF[A]\r\nk=M\xC3\xBCller\r\nw=" + cyrillic.toUtf8() + "\r\n"},
        {"UTF-16 little-endian stays UTF-16", utf16("[A]\r\nk=" + cyrillic + "\r\n", true),
         cyrillic, umlaut, utf16("[A]\r\nk=" + cyrillic + "\r\nw=" + umlaut + "\r\n", true)},
        {"UTF-16 big-endian stays UTF-16", utf16("[A]\nk=" + cyrillic, false), cyrillic, umlaut,
         utf16("[A]\r\nk=" + cyrillic + "\r\nw=" + umlaut + "\r\n", false)},
        {"a NUL is text like any other", QByteArray("[A]\r\nk=a\0b\r\n", 12),
         QString::fromUtf8("a\0b", 3), "1", QByteArray("[A]\r\nk=a\0b\r\nw=1\r\n", 17)},
        {"a lone CR ends a line", "[A]\rk=v\r\r\n[B]\rx=1", "v", "1",
         "[A]\r\nk=v\r\nw=1\r\n\r\n[B]\r\nx=1\r\n"},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path, c.before));
        EXPECT_EQ(IniFile(path).readString("A", "k", "<default>"), c.readBefore);
        IniFile(path).writeString("A", "w", c.written);
        EXPECT_EQ(readBytes(path), c.after);
        // The old value is read again after the write, since a change of encoding rewrites its
        // bytes but must not alter its text.
        const IniFile again(path);
        EXPECT_EQ(again.readString("A", "k", "<default>"), c.readBefore);
        EXPECT_EQ(again.readString("A", "w", "<default>"), c.written);
    }
}

TEST(IniFileText, BrokenUtf16IsRefusedWithAMessageAndLeftAsItWas) {
    // An odd number of bytes: the last is no character.
    const QByteArray broken[] = {utf16("[A]\r\nk=1\r\n", true) + "x",
                                 utf16("[A]\r\nk=1\r\n", false) + "x"};
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    // The ten characters and the mark make 22 bytes, and the extra "x" makes 23, which cannot be
    // split into pairs. Writing anyway would mean dropping or guessing that byte, so the write has
    // to fail, with a message that names both the file and the encoding.
    for (const QByteArray& bytes : broken) {
        ASSERT_TRUE(writeBytes(path, bytes));
        IniFile ini(path);
        try {
            ini.writeString("A", "k", "2");
            // Unlike FAIL this does not end the test, so the bytes are still compared and the
            // second byte order still gets its turn.
            ADD_FAILURE() << "no error";
        } catch (const bildfang::FileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("UTF-16")) << e.what();
        }
        EXPECT_EQ(readBytes(path), bytes);
    }
}

TEST(IniFileWrite, SeveralKeysOfOneUpdateLandTogetherOrNotAtAll) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=0\r\n"));
    IniFile ini(path);
    // The changes are gathered in the callback and reach the file as one write; true tells the
    // caller that the file was there to update.
    EXPECT_TRUE(ini.update([](settings::IniChanges& c) {
        c.writeString("A", "k", "1");
        c.writeString("B", "x", "2");
    }));
    EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n[B]\r\nx=2\r\n");

    // A change that fails half-way leaves the file as it was, and no temporary.
    EXPECT_THROW(ini.update([](settings::IniChanges& c) {
        // Valid in itself, but it must not reach the file, because the next call throws out of the
        // callback: k stays 1.
        c.writeString("A", "k", "3");
        c.writeString("A", "bad", "line\nbreak");
    }),
                 bildfang::Error);
    EXPECT_EQ(readBytes(path), "[A]\r\nk=1\r\n[B]\r\nx=2\r\n");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".Settings.ini.lock", "Settings.ini"}));

    // Without the file nothing is called and nothing is made.
    IniFile missing(tmp.file("none.ini"));
    bool called = false;
    EXPECT_FALSE(missing.update([&](settings::IniChanges&) { called = true; }));
    EXPECT_FALSE(called);
    // Even the lock file must not appear, so the check for the settings file comes before any
    // locking.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(".none.ini.lock")));
}

TEST(IniFileWrite, AFileWithoutWritePermissionIsKeptEvenForRoot) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=0\r\n"));
    // Root may open a 0444 file for writing, so the system alone would not stop this write when
    // the tests run as root. The refusal has to come from looking at the mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    IniFile ini(path);
    EXPECT_THROW(ini.writeString("A", "k", "1"), bildfang::FileError);
    EXPECT_EQ(readBytes(path), "[A]\r\nk=0\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // This mask is wider than the permission bits alone, so set-user-ID, set-group-ID and sticky
    // bits would be noticed too.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(IniFileRead, AnUnreadableFileGivesDefaultsAndSaysWhy) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    // Bigger than any settings file is read; sparse, so it costs no disk.
    ASSERT_TRUE(QFile::resize(path, qint64(65) * 1024 * 1024));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "k", "d"), "d");
    // An ASSERT, because the next line looks inside the optional message.
    ASSERT_TRUE(ini.readError());
    EXPECT_TRUE(ini.readError()->contains(path)) << ini.readError()->toStdString();
    // A file that does not exist is no read error, only a source of defaults.
    EXPECT_FALSE(IniFile(tmp.file("none.ini")).readError());
    // Opening for writing cuts the file to nothing first, so it is small again and a new object
    // reads it without an error.
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=1\r\n"));
    EXPECT_FALSE(IniFile(path).readError());
}
