#pragma once
// What every custom control shares: where a caption or picture sits, the two
// colour operations the faces are shaded with, and their rounding.
#include "gfx/Color.h"

#include <QPoint>

#include <cstdint>

namespace controls {

// A 3 x 3 grid: column = value mod 3 (left, middle, right), row = value div 3
// (top, middle, bottom). The numbering is part of stored forms; keep the order.
enum class Align {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

// Each of red, green and blue moved by delta and clamped to 0..255.
gfx::ColorValue offsetColor(gfx::ColorValue color, std::int16_t delta);
// Each channel multiplied by factor, clamped to 0..255 and rounded (ties to even).
gfx::ColorValue scaleColor(gfx::ColorValue color, float factor);

// Round to nearest, ties to even: the faces' shading depends on it at exact halves.
int roundEven(double value);

// Top-left corner of an item of size w x h in a box of size W x H: marginX from
// the left or right edge, marginY from the top or bottom, or centred.
QPoint placeItem(Align pos, int w, int h, int W, int H, int marginX = 3, int marginY = 3);

} // namespace controls
