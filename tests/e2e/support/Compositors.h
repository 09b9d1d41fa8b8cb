#pragma once
// The compositing desktops people run on X11, each started on a test server:
// a window manager and a compositing manager, or one program that is both.
#include <QString>

#include <ostream>

class XServer;

enum class Compositing {
    Xcompmgr,     // openbox with xcompmgr
    Mutter,       // GNOME's, composites always
    KWin,         // KDE's, OpenGL on the software renderer
    Xfwm4,        // Xfce's, its own compositor on
    PicomXrender, // xfwm4 without its compositor, picom with its shipped settings
    PicomGlx,
    Marco,        // MATE's, --composite
};

const char* nameOf(Compositing desktop);
inline std::ostream& operator<<(std::ostream& out, Compositing desktop) {
    return out << nameOf(desktop);
}

// Starts the desktop and returns once its window manager and its compositing
// manager have taken over and the screen shows the test pattern (managers
// that paint their own background get it in a desktop window). False when a
// program is not installed or never takes over.
bool startCompositingDesktop(XServer& x, Compositing desktop);
