/*
 * Turns 32-bit colour values into screen colours and into text, and back. Every path to the screen
 * goes through colorToRgb, which swaps a system colour for its entry in a fixed palette, so the
 * desktop's own theme has no influence. For text, one table of names is searched in both
 * directions, and a value without a name is written as hex. Reading tries the names first and the
 * integer forms second, so what ColorToString writes, StringToColor reads back to the same value.
 */
#include "gfx/Color.h"

#include "base/Errors.h"

#include <array>

namespace gfx {

namespace {

// Windows' default values of the system colours, by index.
constexpr std::array<ColorValue, 31> kSystemColors = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0),       // 1 background
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(0, 120, 215),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(0, 0, 0),       // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3D dark shadow
    rgb(227, 227, 227), // 22 3D light
    rgb(0, 0, 0),       // 23 info text
    rgb(255, 255, 225), // 24 info background
    rgb(0, 0, 0),       // 25 unused
    rgb(0, 102, 204),   // 26 hot light
    rgb(185, 209, 234), // 27 gradient active caption
    rgb(215, 228, 242), // 28 gradient inactive caption
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

// Searched from the top by both lookups. System colours are listed by their marked value, not by
// their rgb, so "clWindow" and "clWhite" stay different entries although both show as white.
constexpr std::array<ColorName, 51> kColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
}};

} // namespace

// 0xFF00000F (clBtnFace) has index 15 and gives rgb(240, 240, 240).
ColorValue colorToRgb(ColorValue c) {
    if (!isSystemColor(c))
        return c;
    const int index = c & 0xFF;
    // An index past the palette, 31 to 255, falls back to black instead of reading beyond the
    // array.
    return index < static_cast<int>(kSystemColors.size()) ? kSystemColors[index] : clBlack;
}

// The three extractors drop the top byte, so clNone (0x1FFFFFFF) comes out white and clDefault
// (0x20000000) black.
QColor toQColor(ColorValue c) {
    const ColorValue rgb = colorToRgb(c);
    return QColor(redValue(rgb), greenValue(rgb), blueValue(rgb));
}

// Alpha is dropped and the top byte is 0, so the result can't be mistaken for a system colour.
ColorValue fromQColor(const QColor& c) {
    return rgb(c.red(), c.green(), c.blue());
}

std::span<const ColorName> colorNames() {
    return kColorNames;
}

std::optional<ColorValue> IdentToColor(const QString& name) {
    for (const ColorName& entry : kColorNames)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    return std::nullopt;
}

// Compares whole values, top byte included.
std::optional<QString> ColorToIdent(ColorValue c) {
    for (const ColorName& entry : kColorNames)
        if (entry.value == c)
            return QString::fromLatin1(entry.name);
    return std::nullopt;
}

QString ColorToString(ColorValue c) {
    if (auto name = ColorToIdent(c))
        return *name;
    // The unsigned cast keeps system colours, which are negative as ColorValue, from printing with
    // a minus sign. rgb(216, 216, 216) gives "$00D8D8D8".
    return QStringLiteral("$%1")
        .arg(static_cast<std::uint32_t>(c), 8, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<std::int64_t> parseInteger(const QString& text) {
    QStringView rest(text);
    bool negative = false;
    // The sign stands before the prefix: "-$10" is -16, while "$-10" fails at the minus.
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    if (rest.startsWith(u'$')) {
        base = 16;
        rest = rest.mid(1);
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        rest = rest.mid(2);
    }
    // Refuses a bare sign or prefix. Leading zeros count towards the 16 digits.
    if (rest.isEmpty() || rest.size() > 16)
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar ch : rest) {
        const int digit = ch.isDigit() ? ch.digitValue()
                          : (base == 16 && ch.toLower() >= u'a' && ch.toLower() <= u'f')
                              ? ch.toLower().unicode() - u'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so value is at most 32 bits wide before the next multiplication
        // and the 64-bit arithmetic can't overflow.
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    // Hex forms may spell the full 32 bits (system colours); decimal must fit a signed int.
    if (base == 10 && value > 0x7FFFFFFFLL + (negative ? 1 : 0))
        return std::nullopt;
    return negative ? -value : value;
}

ColorValue StringToColor(const QString& text) {
    if (auto named = IdentToColor(text))
        return *named;
    // Only a negative hex number can fall below INT32_MIN here, as "-$FFFFFFFF" does. "$FF00000F"
    // passes as 4278190095 and wraps through the unsigned cast to clBtnFace.
    if (auto number = parseInteger(text); number && *number >= INT32_MIN)
        return static_cast<ColorValue>(static_cast<std::uint32_t>(*number));
    throw bildfang::ConversionError(
        QStringLiteral("\"%1\" ist kein gültiger Farbwert.").arg(text).toStdString());
}

} // namespace gfx
