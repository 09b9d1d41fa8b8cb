#pragma once
// One screen's part of the capture overlay, where one window cannot span the
// screens (Wayland): a frameless full-screen window on that screen with the
// faded copy of its pixels. The overlay itself covers the primary screen and
// handles what the panes' mice do, in positions on the whole desktop.
#include "controls/ImageView.h"

#include <QWidget>

#include <functional>

class MaskSurface;
class QScreen;

class ScreenPane : public QWidget {
public:
    // `area`: the screen's geometry, logical pixels of the desktop.
    ScreenPane(QScreen* screen, const QRect& area);

    MaskSurface* surface;
    QRect area;

    // Mouse events with positions on the whole desktop: while a button is
    // held, the compositor keeps sending moves to the pane the press was on,
    // in its own coordinates, wherever the pointer goes.
    std::function<void(const MouseArgs&)> onPress, onMove, onRelease;
    std::function<void()> onEscape;
};

// Full-screen on `screen`: the geometry is set first, or the compositor may
// put every such window on one output.
void coverScreen(QWidget* window, QScreen* screen, const QRect& area);
