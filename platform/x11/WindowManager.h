#pragma once
// What our own top-level windows ask of the window manager, through the
// EWMH properties and messages: their frame before it is drawn, the layer
// above ordinary windows, and no taskbar entry for the overlay.
#include <QMargins>

#include <optional>

typedef struct _XDisplay Display;

namespace platform::x11 {

// A window manager that follows EWMH runs.
bool windowManagerRunning(Display* display);
// The frame around `window` in device pixels: none without a window
// manager; asked for before the window is mapped where the manager offers it.
std::optional<QMargins> frameExtents(Display* display, unsigned long window);
// Window managers keep a window above the one it is transient for, in that
// one's layer: also above a full-screen window, which no state would be.
void setTransientFor(Display* display, unsigned long window, unsigned long owner);
// Before every map, for a manager drops a window's states when it is
// withdrawn. `fullScreen` where the window covers exactly one monitor.
void markAsOverlay(Display* display, unsigned long window, bool fullScreen);
// Adds the dialog type after the window's own types. Managers that go by
// the first type they know treat it as before; tiling managers float a
// window that names the dialog type anywhere (i3 does).
void preferFloating(Display* display, unsigned long window);
// Stacks `window` directly above `sibling`; both are our own client windows.
void stackAbove(Display* display, unsigned long window, unsigned long sibling);
// The window is viewable: mapped, and inside a mapped frame if it has one.
bool isViewable(Display* display, unsigned long window);

} // namespace platform::x11
