#pragma once
// Proof that a compositing manager shows the screen as it is now: a
// one-pixel window is mapped, in a colour of its own, and the composed root
// window is read at that pixel until it shows that colour. The manager
// handles its events in order and draws each window's newest picture in the
// frame it draws next, so once the marker shows, so does every picture a
// window was given before it. A window that goes is another matter: mutter
// and KWin animate its going from its last picture, so what must be off the
// screen for a copy is first given a transparent picture, not hidden.
#include <QPoint>
#include <QRect>

typedef struct _XDisplay Display;

namespace platform::x11 {

class ScreenProof {
public:
    explicit ScreenProof(Display* display) : display_(display) {}
    ~ScreenProof();
    ScreenProof(const ScreenProof&) = delete;
    ScreenProof& operator=(const ScreenProof&) = delete;

    // `desktop` and `keepClear` in device pixels of the root window.
    bool waitForComposedScreen(const QRect& desktop, const QRect& keepClear, int boundMs);
    // Reads `area` (device pixels of the root window) until every pixel of
    // it is `rgb`.
    bool waitForColour(const QRect& area, unsigned long rgb, int boundMs);
    void forgetDisplay() { display_ = nullptr; }

private:
    Display* display_;
    unsigned long marker_ = 0;
    bool secondColour_ = false;
};

// The pixel the marker goes to: a corner of the desktop outside `keepClear`,
// the farthest from it. The bottom-right corner is never part of a
// selection (the larger drag point's row and column are not), so one exists.
QPoint markerPlace(const QRect& desktop, const QRect& keepClear);

} // namespace platform::x11
