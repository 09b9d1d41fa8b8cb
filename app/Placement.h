#pragma once
// Where the main window and the options window go, by the primary screen's
// size. The tables are deliberate: some heights move only one of the two.
#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int kMainDesignLeft = 1320;
constexpr int kMainDesignTop = 356;

// Top edge of the main window for a primary screen height.
int mainWindowTop(int screenHeight);
// Left edge of the main window: 9 pixels from the right screen edge.
int mainWindowLeft(int screenWidth, int outerWidth);
// Top-left corner of the options window; `mainOuter` is the main window's
// frame rectangle.
QPoint optionsWindowPlace(const QSize& screen, const QRect& mainOuter, int optionsOuterWidth);
