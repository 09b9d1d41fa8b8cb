#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace e2e {

// The windows right below `parent`, bottom first; none when it is gone.
std::vector<Window> childrenOf(Display* display, Window parent);

// The window `window` lies in, or None when that is the root (or it is gone).
Window parentOf(Display* display, Window window);

} // namespace e2e
