#pragma once
// A picture like a screen copy, for the benchmarks that save or send one.
#include "gfx/Bitmap.h"

// Window chrome and flat panels, lines of anti-aliased text, a few coloured
// buttons, and a photo-like region of smooth shades with grain: what a
// screen copy usually holds.
gfx::Bitmap screenshot(int width, int height);
