#pragma once
#include "gfx/Canvas.h"

namespace controls {

// One row of a shaded face, x1 to x2 both included. Filled as a span: the faces
// are drawn row by row on every paint, and walking each pixel as a line costs
// several times more.
inline void faceRow(gfx::Canvas& canvas, int x1, int x2, int y, gfx::ColorValue color) {
    canvas.brush = {color, gfx::BrushStyle::Solid};
    canvas.fillRect(QRect(QPoint(x1, y), QPoint(x2, y)));
}

} // namespace controls
