#pragma once
// The frame a window manager puts around a window's client area. Most
// managers tell it before the window is shown, so a window can be placed by
// its frame from the first show on; where one does not, the frame last seen
// on another of our windows stands in, since one manager decorates them alike.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

QMargins frameMargins(const QWidget* window);
// The frame's width and height together: outer size minus client size.
QSize frameExtra(const QWidget* window);
// The window's outer rectangle, frame included.
QRect outerRect(const QWidget* window);

// Puts the window's frame (not its client area) at `topLeft`, as the
// client's position: window managers disagree on whether a requested
// position means the frame or the client, but not on the client's.
void moveFrameTo(QWidget* window, const QPoint& topLeft);

// Puts the window's frame centred on `area`, as a dialog is placed the first
// time: by the client area alone it would sit half a title bar too high.
void centreFrameIn(QWidget* window, const QRect& area);

// Moves `outer` just enough to lie inside `area`; when it is larger, its
// top-left corner goes to the area's, so title bar and buttons stay reachable.
QRect keptInside(const QRect& outer, const QRect& area);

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
