/*
 * Checks how options travel between an OptionState and the keys of an INI file, down to the exact
 * bytes where the stored form matters. Tests that need a file seed one with raw bytes in a
 * temporary folder, then go through loadOptions, the read functions or the write functions. The
 * write functions do nothing while the settings file does not exist, so a test that saves must
 * create an empty one first. Saved files are opened again through a new IniFile before their
 * values are compared. The last test covers how the folder and file paths are joined.
 */
#include "FileHelpers.h"
#include "settings/OptionState.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace settings;

namespace {

// Each value differs from what a new OptionState holds, for example size 24 against 10 and
// timestamp on against off. Keep it so when adding a field: a value equal to the default would
// hide a load or save that skips the field.
OptionState changedState() {
    OptionState s;
    s.clipboard = false;
    s.timestamp = true;
    s.frameColor = gfx::rgb(18, 52, 86);
    s.stamp = {"Liberation Serif", "$00563412", 24};
    s.keepLocalCopy = false;
    s.openInBrowser = true;
    return s;
}

} // namespace

// The empty-file test compares against a plain OptionState, so it would follow a changed default
// without noticing. The literals here are what pins the defaults themselves.
TEST(OptionState, StartsWithTheFreshInstallationValues) {
    const OptionState s;
    EXPECT_TRUE(s.clipboard);
    EXPECT_FALSE(s.timestamp);
    EXPECT_EQ(s.frameColor, gfx::clSilver);
    EXPECT_EQ(s.stamp.name, "Arial");
    EXPECT_EQ(s.stamp.color, "clRed");
    EXPECT_EQ(s.stamp.size, 10);
    EXPECT_TRUE(s.keepLocalCopy);
    EXPECT_FALSE(s.openInBrowser);
}

TEST(OptionState, AnEmptyFileLoadsEveryDefaultOverWhateverWasThere) {
    TempDir tmp;
    ASSERT_TRUE(writeBytes(tmp.file("Settings.ini"), ""));
    // changedState goes in as the previous state. A missing key has to take the default, so a
    // field that merely kept its old value would fail below.
    const LoadedOptions loaded = loadOptions(IniFile(tmp.file("Settings.ini")), changedState());
    const OptionState defaults;
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(loaded.state.clipboard, defaults.clipboard);
    EXPECT_EQ(loaded.state.timestamp, defaults.timestamp);
    EXPECT_EQ(loaded.state.frameColor, defaults.frameColor);
    EXPECT_EQ(loaded.state.stamp.name, defaults.stamp.name);
    EXPECT_EQ(loaded.state.stamp.color, defaults.stamp.color);
    EXPECT_EQ(loaded.state.stamp.size, defaults.stamp.size);
    EXPECT_EQ(loaded.state.keepLocalCopy, defaults.keepLocalCopy);
    EXPECT_EQ(loaded.state.openInBrowser, defaults.openInBrowser);
}

TEST(OptionState, SavedValuesLoadBackInTheFilesKeyOrder) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, ""));
    IniFile ini(path);
    ASSERT_TRUE(writeMainSettings(ini, changedState()));
    ASSERT_TRUE(writeUploadSettings(ini, changedState()));
    // Comparing raw bytes fixes the section and key order, the CRLF line ends and the 0/1 form of
    // the switches. The frame colour is stored as hex with blue first: red 18 is 12, green 52 is
    // 34 and blue 86 is 56, giving $00563412. The stamp colour is already text and goes out
    // unchanged.
    EXPECT_EQ(readBytes(path), "[MainSettings]\r\n"
                               "cbClipBoard=0\r\n"
                               "cbTimeStamp=1\r\n"
                               "BorderColor=$00563412\r\n"
                               "[SnippetSettings]\r\n"
                               "fName=Liberation Serif\r\n"
                               "fColor=$00563412\r\n"
                               "fSize=24\r\n"
                               "[PickHostSettings]\r\n"
                               "cbShare=0\r\n"
                               "cbBrowser=1\r\n");
    // Loading starts from the defaults, so a key that was written but is not read back leaves a
    // default behind and fails against changedState.
    const OptionState loaded = loadOptions(IniFile(path), OptionState()).state;
    const OptionState expected = changedState();
    EXPECT_EQ(loaded.clipboard, expected.clipboard);
    EXPECT_EQ(loaded.timestamp, expected.timestamp);
    EXPECT_EQ(loaded.frameColor, expected.frameColor);
    EXPECT_EQ(loaded.stamp.name, expected.stamp.name);
    EXPECT_EQ(loaded.stamp.color, expected.stamp.color);
    EXPECT_EQ(loaded.stamp.size, expected.stamp.size);
    EXPECT_EQ(loaded.keepLocalCopy, expected.keepLocalCopy);
    EXPECT_EQ(loaded.openInBrowser, expected.openInBrowser);
}

TEST(OptionState, LoadsStoredFormsAsTheyStand) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    // A key with nothing after the equals sign is a different case from an absent key. 0x1 checks
    // that an integer may be stored in hexadecimal, and here it switches the browser option on.
    ASSERT_TRUE(writeBytes(path, "[SnippetSettings]\r\nfSize=300\r\nfColor=\r\n"
                                 "[PickHostSettings]\r\ncbBrowser=0x1\r\ncbShare=yes\r\n"));
    const OptionState s = loadOptions(IniFile(path), OptionState()).state;
    EXPECT_EQ(s.stamp.size, 44);  // low 8 bits of 300
    EXPECT_EQ(s.stamp.color, ""); // present but empty: not the default
    EXPECT_TRUE(s.openInBrowser);
    EXPECT_TRUE(s.keepLocalCopy); // "yes" is no integer: the default
}

TEST(OptionState, AStampSizeThatLeavesZeroInItsByteDrawsAtTheDefaultSize) {
    const struct {
        const char* stored;
        // The expected result after reducing the stored number to its low byte: 511 leaves 255 and
        // 300 leaves 44, while 256, 512 and 0 all leave 0, for which points() gives 10.
        int points;
    } cases[] = {{"256", 10}, {"300", 44}, {"511", 255}, {"512", 10}, {"0", 10}, {"1", 1}};
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The text ends without a line break, so this also relies on an unterminated last line
        // being read.
        ASSERT_TRUE(writeBytes(path, QByteArray("[SnippetSettings]\r\nfSize=") + c.stored));
        EXPECT_EQ(loadOptions(IniFile(path), OptionState()).state.stamp.points(), c.points);
    }
}

TEST(OptionState, ABadFrameColourIsReportedAndTheKeysAfterItStillLoad) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, "[MainSettings]\r\ncbTimeStamp=1\r\nBorderColor=silverish\r\n"
                                 "[SnippetSettings]\r\nfName=Liberation Mono\r\n"
                                 "[PickHostSettings]\r\ncbBrowser=1\r\n"));
    OptionState before;
    // Lime is neither the default silver nor in the file. Finding it afterwards shows that an
    // unreadable colour keeps the previous value, whereas a missing key would take the default.
    before.frameColor = gfx::clLime;
    const LoadedOptions loaded = loadOptions(IniFile(path), before);
    ASSERT_TRUE(loaded.error);
    EXPECT_TRUE(loaded.error->contains("silverish")) << loaded.error->toStdString();
    EXPECT_EQ(loaded.state.frameColor, gfx::clLime);
    EXPECT_TRUE(loaded.state.timestamp);
    EXPECT_EQ(loaded.state.stamp.name, "Liberation Mono");
    EXPECT_EQ(loaded.state.stamp.size, 10);
    EXPECT_EQ(loaded.state.stamp.color, "clRed");
    EXPECT_TRUE(loaded.state.openInBrowser);
}

TEST(OptionState, WithoutTheFileNothingIsWrittenAnywhere) {
    TempDir tmp;
    IniFile ini(tmp.file("Settings.ini"));
    // The key file's folder does not exist either. If the proxy writer sealed the password before
    // noticing that the settings file is absent, the data folder would appear in the listing
    // below.
    const SecretBox box(tmp.file("data/Bildfang/secret.key"));
    EXPECT_FALSE(writeMainSettings(ini, changedState()));
    EXPECT_FALSE(writeUploadSettings(ini, changedState()));
    EXPECT_FALSE(writeProxySettings(ini, {"u", "s", "p", "pw"}, box));
    // These two calls return nothing that is checked, so only the folder listing shows that they
    // wrote nothing. It includes hidden entries because lock files and temporaries start with a
    // dot.
    writePenSettings(ini, {gfx::clRed, 5});
    writeChosenFolders(ini, "/a/", "/b/");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST(OptionState, TheProxyPasswordIsNeverStoredInTheClear) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, ""));
    IniFile ini(path);
    const SecretBox box(tmp.file("data/Bildfang/secret.key"));
    ASSERT_TRUE(
        writeProxySettings(ini, {"Coming soon ...", "proxy.example", "3128", "geheim"}, box));
    const QByteArray file = readBytes(path);
    EXPECT_FALSE(file.contains("geheim"));
    // The comparison stops at "tfPW=" because the value behind it differs on each run, with a new
    // key and nonce.
    EXPECT_TRUE(file.startsWith("[ProxySettings]\r\ntfProxyUser=Coming soon ...\r\n"
                                "tfProxyServer=proxy.example\r\ntfPort=3128\r\ntfPW="))
        << file.toStdString();
    // The decoded value is a format byte, the nonce, the ciphertext and the tag. AES-GCM
    // ciphertext is as long as the plain text, so "geheim" accounts for the 6. Strict decoding
    // returns an empty array on a bad character, which then fails the size check.
    const QByteArray stored = IniFile(path).readString("ProxySettings", "tfPW", "").toLatin1();
    EXPECT_EQ(QByteArray::fromBase64(stored, QByteArray::AbortOnBase64DecodingErrors).size(),
              1 + SecretBox::kNonceSize + 6 + SecretBox::kTagSize);
}

TEST(WindowSettings, PenAndFolderKeysWithAndWithoutTheFile) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    // With no file behind it, each read function answers with its fallback: a built-in one for the
    // pen, the caller's argument for the folders.
    IniFile none(path);
    EXPECT_EQ(readPenSettings(none).color, gfx::clBtnFace);
    EXPECT_EQ(readPenSettings(none).size, 2);
    EXPECT_EQ(readSaveAsFolder(none, "/desk/"), "/desk/");
    EXPECT_EQ(readCancelFolder(none, "/desk/"), "/desk/");
    EXPECT_EQ(readMainFolder(none, "/target/"), "/target/");

    ASSERT_TRUE(writeBytes(path, ""));
    IniFile ini(path);
    // Right after saving was switched on, the empty file gives the defaults,
    // except that a missing save folder is empty for "Abbrechen".
    EXPECT_EQ(readSaveAsFolder(ini, "/desk/"), "/desk/");
    EXPECT_EQ(readCancelFolder(ini, "/desk/"), "");

    writePenSettings(ini, {gfx::rgb(18, 52, 86), 7});
    // The empty second folder is still written, as "teilPfad=" with no value. readSaveAsFolder
    // later returns that empty text, although it returned "/desk/" while the key was absent.
    writeChosenFolders(ini, "/now/", "");
    EXPECT_EQ(readBytes(path), "[MainSettings]\r\nPenColor=$00563412\r\nPenSize=7\r\n"
                               "[Pfade]\r\nPath=/now/\r\nteilPfad=\r\n");
    const IniFile again(path);
    EXPECT_EQ(readPenSettings(again).color, gfx::rgb(18, 52, 86));
    EXPECT_EQ(readPenSettings(again).size, 7);
    EXPECT_EQ(readSaveAsFolder(again, "/desk/"), "");         // stored empty stays empty
    EXPECT_EQ(readMainFolder(again, "/target/"), "/target/"); // a different section's key
}

// The product and settings names carry their own leading slash, so the pieces join without a
// separator being added.
TEST(SettingsLocation, PutsThePiecesTogether) {
    EXPECT_EQ(defaultProductFolderName(), "/Bildfang");
    EXPECT_EQ(defaultSettingsFolderName(), "/Settings");
    EXPECT_EQ(composeSettingsFolder("/home/u/.config", "/Bildfang", "/Settings"),
              "/home/u/.config/Bildfang/Settings");
    EXPECT_EQ(settingsFileIn("/home/u/.config/Bildfang/Settings"),
              "/home/u/.config/Bildfang/Settings/Settings.ini");
    EXPECT_EQ(productFolder("/home/u/.config", "/Bildfang"), "/home/u/.config/Bildfang");
    // Without an application-data folder there is no place at all, rather
    // than one at the file-system root.
    EXPECT_EQ(composeSettingsFolder("", "/Bildfang", "/Settings"), "");
    // Emptiness is passed on: an empty folder gives an empty file path and not "/Settings.ini", so
    // a caller can test the final result alone.
    EXPECT_EQ(settingsFileIn(""), "");
    EXPECT_EQ(productFolder("", "/Bildfang"), "");
}
