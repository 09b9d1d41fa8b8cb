#pragma once
// The tone adjustments as plain rules: one 256-entry table per mode and slider
// position, its application to a picture, the slider's neutral setting for
// each mode and the percent label. No widgets here.
#include "gfx/Bitmap.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tone {

enum class Mode { Brightness, Intensity, Gamma };

// What each colour byte becomes.
using Table = std::array<std::uint8_t, 256>;

// v + p, clamped to 0..255.
Table brightnessTable(std::int32_t p);
// v * (p / 200), clamped, rounded to nearest (ties to even).
Table intensityTable(std::int32_t p);
// 255 * (v / 255) ^ (p / 200), rounded to nearest (ties to even).
Table gammaTable(std::int32_t p);
Table tableFor(Mode mode, std::int32_t p);

// The adjusted copy of a picture of any depth, at 32 bits per pixel: the
// three colour bytes of every pixel go through the table, the fourth is kept.
gfx::Bitmap adjusted(const gfx::Bitmap& picture, Mode mode, std::int32_t p);
// The same into `preview`, whose pixels are reused when they already have the
// picture's size at 32 bits and nothing else shares them: a slider step then
// allocates nothing.
void adjustInto(const gfx::Bitmap& picture, Mode mode, std::int32_t p, gfx::Bitmap& preview);

struct SliderSetting {
    std::int32_t low;
    std::int32_t high;
    std::int32_t position; // where the slider goes when the mode is chosen
};
SliderSetting sliderSettingFor(Mode mode);

// The value label after the slider moved to p; at the positions where the
// rule names no text (0 for brightness, 190 for the others) the previous
// text stays.
QString percentLabel(Mode mode, std::int32_t p, const QString& previous);

} // namespace tone
