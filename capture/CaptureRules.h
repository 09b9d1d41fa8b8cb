#pragma once
// The capture's rules that need no window: the selection and the time stamp.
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

// "dd.mm.yyyy, hh:mm:ss".
QString stampText(const QDateTime& moment);
// Bottom-right corner, 5 pixels from the right and 2 from the bottom.
QPoint stampPosition(const QSize& picture, const QSize& text);
