/*
 * Reduces a canvas font to the stored stamp fields; 300 points become 44 (300 & 0xFF).
 */
#include "settings/OptionRules.h"

#include "settings/ValueForms.h"

namespace settings {

StampFont stampFontOf(const gfx::Font& canvasFont) {
    StampFont stamp;
    stamp.color = colorText(canvasFont.color);
    stamp.size = static_cast<std::uint8_t>(canvasFont.points() & 0xFF);
    stamp.name = canvasFont.name;
    return stamp;
}

} // namespace settings
