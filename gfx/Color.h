#pragma once
// 32-bit colour values: red in the low byte, then green, then blue. A top byte
// of 0xFF marks a system colour whose index is the low byte.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace gfx {

using ColorValue = std::int32_t;

constexpr ColorValue rgb(int r, int g, int b) {
    return static_cast<ColorValue>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redValue(ColorValue c) {
    return c & 0xFF;
}
constexpr int greenValue(ColorValue c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueValue(ColorValue c) {
    return (c >> 16) & 0xFF;
}

constexpr ColorValue systemColor(int index) {
    return static_cast<ColorValue>(0xFF000000u | static_cast<std::uint32_t>(index));
}
constexpr bool isSystemColor(ColorValue c) {
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// Basic names.
constexpr ColorValue clBlack = 0x000000;
constexpr ColorValue clMaroon = 0x000080;
constexpr ColorValue clGreen = 0x008000;
constexpr ColorValue clOlive = 0x008080;
constexpr ColorValue clNavy = 0x800000;
constexpr ColorValue clPurple = 0x800080;
constexpr ColorValue clTeal = 0x808000;
constexpr ColorValue clGray = 0x808080;
constexpr ColorValue clSilver = 0xC0C0C0;
constexpr ColorValue clRed = 0x0000FF;
constexpr ColorValue clLime = 0x00FF00;
constexpr ColorValue clYellow = 0x00FFFF;
constexpr ColorValue clBlue = 0xFF0000;
constexpr ColorValue clFuchsia = 0xFF00FF;
constexpr ColorValue clAqua = 0xFFFF00;
constexpr ColorValue clWhite = 0xFFFFFF;
constexpr ColorValue clMoneyGreen = 0xC0DCC0;
constexpr ColorValue clSkyBlue = 0xF0CAA6;
constexpr ColorValue clCream = 0xF0FBFF;
constexpr ColorValue clMedGray = 0xA4A0A0;
constexpr ColorValue clNone = 0x1FFFFFFF;
constexpr ColorValue clDefault = 0x20000000;

// System colours by index.
constexpr ColorValue clScrollBar = systemColor(0);
constexpr ColorValue clBackground = systemColor(1);
constexpr ColorValue clActiveCaption = systemColor(2);
constexpr ColorValue clInactiveCaption = systemColor(3);
constexpr ColorValue clMenu = systemColor(4);
constexpr ColorValue clWindow = systemColor(5);
constexpr ColorValue clWindowFrame = systemColor(6);
constexpr ColorValue clMenuText = systemColor(7);
constexpr ColorValue clWindowText = systemColor(8);
constexpr ColorValue clCaptionText = systemColor(9);
constexpr ColorValue clActiveBorder = systemColor(10);
constexpr ColorValue clInactiveBorder = systemColor(11);
constexpr ColorValue clAppWorkSpace = systemColor(12);
constexpr ColorValue clHighlight = systemColor(13);
constexpr ColorValue clHighlightText = systemColor(14);
constexpr ColorValue clBtnFace = systemColor(15);
constexpr ColorValue clBtnShadow = systemColor(16);
constexpr ColorValue clGrayText = systemColor(17);
constexpr ColorValue clBtnText = systemColor(18);
constexpr ColorValue clInactiveCaptionText = systemColor(19);
constexpr ColorValue clBtnHighlight = systemColor(20);
constexpr ColorValue cl3DDkShadow = systemColor(21);
constexpr ColorValue cl3DLight = systemColor(22);
constexpr ColorValue clInfoText = systemColor(23);
constexpr ColorValue clInfoBk = systemColor(24);
constexpr ColorValue clHotLight = systemColor(26);
constexpr ColorValue clGradientActiveCaption = systemColor(27);
constexpr ColorValue clGradientInactiveCaption = systemColor(28);
constexpr ColorValue clMenuHighlight = systemColor(29);
constexpr ColorValue clMenuBar = systemColor(30);

// A system colour becomes its fixed rgb value; any other value comes back unchanged.
ColorValue colorToRgb(ColorValue c);

// The colour as the screen shows it (system colours resolved, top byte ignored).
QColor toQColor(ColorValue c);
ColorValue fromQColor(const QColor& c);

struct ColorName {
    const char* name;
    ColorValue value;
};
std::span<const ColorName> colorNames();

std::optional<ColorValue> IdentToColor(const QString& name); // case-insensitive
std::optional<QString> ColorToIdent(ColorValue c);

// Name from the table, else "$" and eight upper-case hex digits.
QString ColorToString(ColorValue c);
// A name (any case), else an integer: decimal, "$" hex or "0x" hex, with an
// optional sign. Anything else throws bildfang::ConversionError.
ColorValue StringToColor(const QString& text);
// The integer forms alone, as above; nullopt for anything else.
std::optional<std::int64_t> parseInteger(const QString& text);

} // namespace gfx
