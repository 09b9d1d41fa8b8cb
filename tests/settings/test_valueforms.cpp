/*
 * Pins how IniFile turns stored text into integers, booleans and colours, and how it writes them
 * back. The tests put raw bytes into a Settings.ini inside a TempDir and read them through
 * IniFile, so the exact file text is part of what is checked. The tables rewrite the file and open
 * a new IniFile for each row, so no row leans on the one before.
 */
#include "FileHelpers.h"
#include "base/Errors.h"
#include "settings/IniFile.h"
#include "settings/ValueForms.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using settings::IniFile;

// No row stores a ten, so a result of 10 shows that the default was taken. Hex may fill all 32
// bits, so 0xFFFFFFFF reads as -1, while decimal 2147483648 is one past the largest int and falls
// back.
TEST(ValueForms, BooleansAndIntegersReadDecimalOrHex) {
    struct Case {
        const char* stored;
        int integer; // default 10
        bool flag;   // default false
    } cases[] = {
        {"1", 1, true},           {"0", 0, false},           {"0x1", 1, true},
        {"0X1f", 31, true},       {"-1", -1, true},          {"+7", 7, true},
        {"yes", 10, false},       {"true", 10, false},       {"", 10, false},
        {"$10", 10, false},       {"12abc", 10, false},      {"0x", 10, false},
        {"0xFFFFFFFF", -1, true}, {"2147483648", 10, false}, {"0x100000000", 10, false},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(writeBytes(path, QByteArray("[A]\r\nk=") + c.stored + "\r\n"));
        const IniFile ini(path);
        EXPECT_EQ(ini.readInteger("A", "k", 10), c.integer);
        EXPECT_EQ(ini.readBool("A", "k", false), c.flag);
    }
    // Text that is no integer gives the caller's default, whichever it is.
    ASSERT_TRUE(writeBytes(path, "[A]\r\nk=yes\r\n"));
    EXPECT_TRUE(IniFile(path).readBool("A", "k", true));
}

TEST(ValueForms, WritesAndReadsBack) {
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(path, ""));
    IniFile ini(path);
    ini.writeBool("A", "on", true);
    ini.writeBool("A", "off", false);
    ini.writeInteger("A", "n", -42);
    // A colour with a name is stored by name, another as hex with blue in the high byte: 18, 52,
    // 86 are 0x12, 0x34, 0x56 and give $00563412.
    ini.writeColor("A", "named", gfx::clBtnFace);
    ini.writeColor("A", "rgb", gfx::rgb(18, 52, 86));
    EXPECT_EQ(readBytes(path), "[A]\r\non=1\r\noff=0\r\nn=-42\r\nnamed=clBtnFace\r\n"
                               "rgb=$00563412\r\n");
    const IniFile again(path);
    // The defaults differ from the stored values, so a read that fell back would fail here.
    EXPECT_TRUE(again.readBool("A", "on", false));
    EXPECT_FALSE(again.readBool("A", "off", true));
    EXPECT_EQ(again.readInteger("A", "n", 0), -42);
    EXPECT_EQ(again.readColor("A", "named", "clBlack"), gfx::clBtnFace);
    EXPECT_EQ(again.readColor("A", "rgb", "clBlack"), gfx::rgb(18, 52, 86));
}

TEST(ValueForms, ColourTextReadsNamesInAnyCaseAndNumbers) {
    struct Case {
        const char* stored;
        gfx::ColorValue expected;
    } cases[] = {
        {"clSilver", gfx::clSilver}, {"CLBTNFACE", gfx::clBtnFace}, {"$00563412", 0x563412},
        {"255", gfx::clRed},         {"$FF00000F", gfx::clBtnFace},
    };
    TempDir tmp;
    const QString path = tmp.file("Settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(writeBytes(path, QByteArray("[A]\r\nc=") + c.stored + "\r\n"));
        EXPECT_EQ(IniFile(path).readColor("A", "c", "clBlack"), c.expected);
    }
    // With no file the default applies, and it is colour text too, read by the same rules.
    EXPECT_EQ(IniFile(tmp.file("none.ini")).readColor("A", "c", "clSilver"), gfx::clSilver);
    ASSERT_TRUE(writeBytes(path, "[A]\r\nc=reddish\r\n"));
    // Unlike an integer, colour text that cannot be read throws and does not yield the default.
    EXPECT_THROW(IniFile(path).readColor("A", "c", "clBlack"), bildfang::ConversionError);
}
