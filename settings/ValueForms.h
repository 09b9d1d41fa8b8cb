#pragma once
// How the settings file spells Booleans, integers and colours.
#include "gfx/Color.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace settings {

// Decimal with an optional sign, or hexadecimal after "0x" (all 32 bits may be
// spelt, "0xFFFFFFFF" is -1); anything else, empty text included, is nullopt.
std::optional<std::int32_t> parseProfileInteger(const QString& text);

inline QString boolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
// Non-zero is true; text that is no integer gives the fallback.
bool parseProfileBool(const QString& text, bool fallback);

// A name from the colour table, else "$" and eight upper-case hex digits.
inline QString colorText(gfx::ColorValue color) {
    return gfx::ColorToString(color);
}
// A table name in any case, else an integer; bildfang::ConversionError otherwise.
inline gfx::ColorValue parseColorText(const QString& text) {
    return gfx::StringToColor(text);
}

} // namespace settings
