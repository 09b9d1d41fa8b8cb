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
// -platform switch in `args`, and not overridden by BILDFANG_PLATFORM). A
// Wayland session found by itself names X11 as Qt's second choice: without
// Qt's Wayland plugin, or with one that cannot reach the compositor, the
// program still comes up through Xwayland instead of aborting.
QByteArray qtPluginFor(Session session, const QProcessEnvironment& env, int argc,
                       const char* const* args);

// Decides from the process environment and points Qt at the plugin; call
// before the application object is made.
void chooseSession(int argc, const char* const* args);
// The session decided by chooseSession, else decided now from the environment.
Session currentSession();
// Once the application object exists: the session follows the plugin Qt
// took (`qtPlatformName`). Returns the notice for the error output when Qt
// fell back from Wayland to X11, else an empty text.
QString settleSession(const QString& qtPlatformName);

} // namespace platform
