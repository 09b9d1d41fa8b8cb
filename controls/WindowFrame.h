#pragma once
// The frame a window manager puts around a window's client area. It is known
// only once a window has been framed, which happens some time after it is
// shown; until then the frame last seen on another of our windows stands in,
// since one window manager decorates them alike.
#include <QPoint>
#include <QSize>

class QWidget;

QSize frameExtra(const QWidget* window);

// Puts the window's frame (not its client area) at `topLeft`. Set as the
// client's position once the frame is known: window managers disagree on
// whether a requested position means the frame or the client.
void moveFrameTo(QWidget* window, const QPoint& topLeft);

// Runs `again` a few times during the first second after a window is shown,
// while its frame arrives, so placement that depends on it can be redone.
void whenFramed(QWidget* window, void (*again)(QWidget*));
