#pragma once
// A picture like a screen copy, for the benchmarks that save or send one.
#include "gfx/Bitmap.h"

// Window chrome and flat panels, lines of anti-aliased text, a few coloured
// buttons, and a photo-like region of smooth shades with grain: what a
// screen copy usually holds.
gfx::Bitmap screenshot(int width, int height);

// A desktop as people have it: a wallpaper gradient, a photograph-like
// picture in a viewer, and application windows made of real widgets (an
// editor full of text, a file list, a settings dialog) over a panel, drawn
// by Qt's Fusion style. At 3840 pixels and wider the windows are drawn at
// scale 2, as such screens usually run. Needs a QApplication.
gfx::Bitmap desktopScreenshot(int width, int height);
