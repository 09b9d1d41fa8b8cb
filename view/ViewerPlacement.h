#pragma once
// Where the viewer goes for a snippet, and where the snippet goes in it:
// rules that need no window.
#include <QPoint>
#include <QRect>
#include <QSize>

// Rounds to the nearest integer, an exact half to the even neighbour.
int roundHalfEven(double value);

struct ViewerInputs {
    QSize snippet;    // w, h
    QRect desktop;    // virtual desktop: DW, DH and its origin
    QRect primary;    // primary screen: W, H and its place in the desktop
    int taskbar = -1; // GetTaskbarHeight
    QSize chrome;     // outer size minus client size (frame and menu bar)
    QSize minimumOuter{600, 240};
};

// The viewer's outer rectangle (frame included) for a snippet: centred on
// the primary screen, or on the desktop when it is as tall as the screen.
QRect viewerOuterRect(const ViewerInputs& in);

// Top-left of a picture centred in a client area; negative when it is larger.
QPoint centredIn(const QSize& client, const QSize& picture);
