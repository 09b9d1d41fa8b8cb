/*
 * Checks the colour text form in both directions, by name and by number, and the fixed values that
 * system colours resolve to before they are drawn.
 */
#include "base/Errors.h"
#include "gfx/Color.h"

#include <gtest/gtest.h>

using namespace gfx;

// Walks the table itself, so a new entry is covered at once. Two names for one value would fail
// here, as ColorToString() can give only one of them.
TEST(ColorText, EveryNameGoesBothWays) {
    for (const ColorName& entry : colorNames()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(ColorToString(entry.value), QString::fromLatin1(entry.name));
        EXPECT_EQ(StringToColor(QString::fromLatin1(entry.name)), entry.value);
    }
}

TEST(ColorText, NamesAreReadWithoutRegardToCase) {
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
    EXPECT_EQ(StringToColor("ClMoneyGreen"), clMoneyGreen);
}

TEST(ColorText, UnnamedColoursAreDollarHexAndReadBack) {
    // In hex the parts are 12, 34 and 56. Red sits in the lowest byte, so the text shows them in
    // reverse.
    const ColorValue c = rgb(18, 52, 86);
    EXPECT_EQ(ColorToString(c), "$00563412");
    EXPECT_EQ(StringToColor("$00563412"), c);
}

// Negative numbers are the signed reading of the same 32 bits: -16777201 is FF00000F.
TEST(ColorText, IntegerForms) {
    struct Case {
        const char* text;
        ColorValue expected;
    } cases[] = {
        {"255", clRed},           {"$FF", clRed},        {"0xFF", clRed},
        {"0XfF", clRed},          {"+16711680", clBlue}, {"$FF00000F", clBtnFace},
        {"-16777201", clBtnFace}, {"0", clBlack},        {"$1FFFFFFF", clNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(c.text), c.expected);
    }
}

TEST(ColorText, BadTextIsAConversionError) {
    // $100000000 is one more than 32 bits hold; it must be refused, not cut down to zero.
    for (const char* text : {"", "red", "clRedd", "$", "0x", "12a", "$1G", " 12", "$100000000",
                             "99999999999", "--1", "1.5"}) {
        SCOPED_TRACE(text);
        try {
            StringToColor(QString::fromLatin1(text));
            ADD_FAILURE() << "no error";
        } catch (const bildfang::ConversionError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(text)));
        }
    }
}

TEST(SystemColors, ResolveToFixedValuesBeforeUse) {
    EXPECT_EQ(colorToRgb(clBtnFace), rgb(240, 240, 240));
    EXPECT_EQ(colorToRgb(clHighlight), rgb(0, 120, 215));
    EXPECT_EQ(colorToRgb(clBtnText), rgb(0, 0, 0));
    EXPECT_EQ(colorToRgb(clWindow), rgb(255, 255, 255));
    EXPECT_EQ(colorToRgb(clGrayText), rgb(109, 109, 109));
    EXPECT_EQ(colorToRgb(clBtnShadow), rgb(160, 160, 160));
    // A colour that is no system colour passes through unchanged.
    EXPECT_EQ(colorToRgb(rgb(1, 2, 3)), rgb(1, 2, 3));
    EXPECT_EQ(toQColor(clHighlight), QColor(0, 120, 215));
}
