#pragma once
// The capture's rules that need no window: the selection, the size and place
// of the viewer for a snippet, and the time stamp.
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Key colour of the overlay: where it shows exactly this colour it is see-through.
constexpr int kMaskKeyColor = 2408411; // red 219, green 191, blue 36
constexpr int kMaskAlpha = 180;

// The rectangle between two drag points: the smaller x and y are its top-left
// corner, the column and row of the larger ones are outside it.
QRect selectionRect(const QPoint& a, const QPoint& b);

// How much of a colour shown over the screen a copy of it still holds: none;
// scattered pixels, which the screen itself may have; or a whole row or
// column, read while the colour was still on the screen.
enum class ColourLeft { None, Scattered, Lines };
ColourLeft colourLeftIn(const QImage& copy, QRgb colour);

// Rounds to the nearest integer, an exact half to the even neighbour.
int roundHalfEven(double value);

struct ViewerInputs {
    QSize snippet;       // w, h
    QRect desktop;       // virtual desktop: DW, DH and its origin
    QRect primary;       // primary screen: W, H and its place in the desktop
    int taskbar = -1;    // GetTaskbarHeight
    QSize chrome;        // outer size minus client size (frame and menu bar)
    QSize minimumOuter{600, 240};
};

// The viewer's outer rectangle (frame included) for a snippet: centred on
// the primary screen, or on the desktop when it is as tall as the screen.
QRect viewerOuterRect(const ViewerInputs& in);

// Top-left of a picture centred in a client area; negative when it is larger.
QPoint centredIn(const QSize& client, const QSize& picture);

// "dd.mm.yyyy, hh:mm:ss".
QString stampText(const QDateTime& moment);
// Bottom-right corner, 5 pixels from the right and 2 from the bottom.
QPoint stampPosition(const QSize& picture, const QSize& text);
