#include "controls/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace controls {

gfx::ColorValue offsetColor(gfx::ColorValue color, std::int16_t delta) {
    const gfx::ColorValue rgb = gfx::colorToRgb(color);
    const auto move = [delta](int channel) { return std::clamp(channel + delta, 0, 255); };
    return gfx::rgb(move(gfx::redValue(rgb)), move(gfx::greenValue(rgb)),
                    move(gfx::blueValue(rgb)));
}

gfx::ColorValue scaleColor(gfx::ColorValue color, float factor) {
    const gfx::ColorValue rgb = gfx::colorToRgb(color);
    // A byte times a single-precision factor is exact in double, so a result
    // lands on a tie only where the factor really puts it there.
    const auto scale = [factor](int channel) {
        return roundEven(std::clamp(channel * static_cast<double>(factor), 0.0, 255.0));
    };
    return gfx::rgb(scale(gfx::redValue(rgb)), scale(gfx::greenValue(rgb)),
                    scale(gfx::blueValue(rgb)));
}

int roundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

QPoint placeItem(Align pos, int w, int h, int W, int H, int marginX, int marginY) {
    const int column = static_cast<int>(pos) % 3;
    const int row = static_cast<int>(pos) / 3;
    const int x = column == 0 ? marginX : column == 1 ? W / 2 - w / 2 : W - w - marginX;
    const int y = row == 0 ? marginY : row == 1 ? H / 2 - h / 2 : H - h - marginY;
    return {x, y};
}

} // namespace controls
