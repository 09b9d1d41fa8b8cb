#pragma once
// What our own top-level windows ask of the window manager, through the
// EWMH properties and messages: their frame before it is drawn, the layer
// above ordinary windows, and no taskbar entry for the overlay.
#include <QMargins>

#include <optional>

typedef struct _XDisplay Display;

namespace platform::x11 {

// A window manager that follows EWMH runs: the root names its check window,
// and that window names itself.
bool windowManagerRunning(Display* display);
// A running manager lists `name` (an EWMH atom's name) among what it supports.
bool supports(Display* display, const char* name);
// No manager, or one that answers the request for a frame before the map.
bool framesToldBeforeMap(Display* display);
// The manager keeps a full-screen window above its panels only while that
// window itself is active, and drops it beneath them as another, even its
// own dialog, is activated (xfwm4, IceWM, i3, fluxbox). False without one.
bool fullScreenAbovePanelsOnlyWhileActive(Display* display);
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
// The window exists and is mapped, whether or not its parent is.
bool isMapped(Display* display, unsigned long window);
// The window is viewable: mapped, and inside a mapped frame if it has one.
bool isViewable(Display* display, unsigned long window);

} // namespace platform::x11
