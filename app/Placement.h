#pragma once
// Where the main window and the options window go, by the primary screen's
// size, within the primary screen wherever it lies in the virtual desktop.
// The tables are deliberate: some heights move only one of the two.
#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int kMainDesignLeft = 1320;
constexpr int kMainDesignTop = 356;

// Top-left corner of the main window's frame: 9 pixels from the primary
// screen's right edge, the top by the screen's height.
QPoint mainWindowPlace(const QRect& primary, int outerWidth);
// Top-left corner of the options window; `mainOuter` is the main window's
// frame rectangle.
QPoint optionsWindowPlace(const QRect& primary, const QRect& mainOuter, int optionsOuterWidth);
