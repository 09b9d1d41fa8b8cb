#pragma once
// One screen's part of the capture overlay, where one window cannot span the
// screens (Wayland): a frameless full-screen window on that screen with the
// faded copy of its pixels. The overlay itself covers the primary screen and
// handles what the panes' mice do, in positions on the whole desktop.
#include "controls/ImageView.h"

#include <QWidget>

class MaskSurface;
class QScreen;

class ScreenPane : public QWidget {
    Q_OBJECT
public:
    // `area`: the screen's geometry, logical pixels of the desktop.
    ScreenPane(QScreen* screen, const QRect& area);

    MaskSurface* surface() const { return surface_; }
    QRect area() const { return area_; }

signals:
    // Mouse events with positions on the whole desktop: while a button is
    // held, the compositor keeps sending moves to the pane the press was on,
    // in its own coordinates, wherever the pointer goes.
    void pressed(const MouseArgs& args);
    void moved(const MouseArgs& args);
    void released(const MouseArgs& args);
    void escapePressed();

private:
    MouseArgs onDesktop(const MouseArgs& args) const;

    MaskSurface* surface_;
    QRect area_;
};

// Full-screen on `screen`: the geometry is set first, or the compositor may
// put every such window on one output.
void coverScreen(QWidget* window, QScreen* screen, const QRect& area);
