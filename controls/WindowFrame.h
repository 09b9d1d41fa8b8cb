#pragma once
// The frame a window manager puts around a window's client area. It is known
// only once a window has been framed, which happens some time after it is
// shown; until then the frame last seen on another of our windows stands in,
// since one window manager decorates them alike.
#include <QPoint>
#include <QSize>
#include <Qt>

class QWidget;

QSize frameExtra(const QWidget* window);

// Puts the window's frame (not its client area) at `topLeft`. Set as the
// client's position once the frame is known: window managers disagree on
// whether a requested position means the frame or the client.
void moveFrameTo(QWidget* window, const QPoint& topLeft);

// Runs `again` a few times during the first second after a window is shown,
// while its frame arrives, so placement that depends on it can be redone.
void whenFramed(QWidget* window, void (*again)(QWidget*));

// The title-bar buttons of a window that may be neither minimised nor
// maximised: the close box (and the system menu) only.
Qt::WindowFlags closeBoxOnlyFlags();

// Shows the window as the user expects after asking for it: not minimised,
// raised and active, also when it was shown already but iconified.
void showToUser(QWidget* window);
// Some window managers offer minimising whatever the window asks for; this
// window then comes back at once, as it is shown.
void refuseMinimising(QWidget* window);
// Whether the user can see the window: shown and not minimised. A window
// iconified by the window manager still counts as visible to Qt.
bool seenByUser(const QWidget* window);
