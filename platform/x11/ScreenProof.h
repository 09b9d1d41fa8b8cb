#pragma once
// Proof that a compositing manager shows the screen as it is now: a
// one-pixel window is mapped, in a colour of its own, and the composed root
// window is read at that pixel until it shows that colour. The manager
// handles its events in order, and fades the marker in as it fades windows
// out, so once the marker shows, every window hidden before it is gone.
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

    // First waits until `hidden` is unmapped (a window manager unmaps a
    // frame some time after its client; until then the compositor still
    // draws it, with the client's last picture in it). `desktop` and
    // `keepClear` in device pixels of the root window.
    bool waitForComposedScreen(unsigned long hidden, const QRect& desktop, const QRect& keepClear,
                               int boundMs);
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
