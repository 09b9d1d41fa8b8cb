#pragma once
// Which desktop the program talks to: an X11 session through the X server, or
// a Wayland session through the compositor and the desktop portal. Chosen once,
// before the application object exists, since Qt picks its windowing plugin then.
#include <QProcessEnvironment>

namespace platform {

enum class Session { X11, Wayland };

// BILDFANG_PLATFORM=x11|wayland forces the choice; otherwise a Wayland
// session is known by WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland.
Session sessionFrom(const QProcessEnvironment& env);

// The Qt windowing plugin for the session: the value for QT_QPA_PLATFORM, or
// empty to leave Qt's own choice (already told by QT_QPA_PLATFORM, the
// -platform switch in `args`, and not overridden by BILDFANG_PLATFORM).
QByteArray qtPluginFor(Session session, const QProcessEnvironment& env, int argc,
                       const char* const* args);

// Decides from the process environment and points Qt at the plugin; call
// before the application object is made.
void chooseSession(int argc, const char* const* args);
// The session decided by chooseSession, else decided now from the environment.
Session currentSession();

} // namespace platform
