/*
 * Puts a known colour on the screen, or waits for one already drawn, and reads the root window
 * back until it appears or the time bound runs out. Colours are first turned into the screen's own
 * pixel values, so that what is read can be compared directly. The marker window is made on the
 * first wait, unmapped after each one and used again by the next. Without a display both waits
 * give false.
 */
#include "platform/x11/ScreenProof.h"

#include "platform/posix/Poll.h"

#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

namespace platform::x11 {

namespace {

// Colours no desktop is likely to show at that pixel already.
constexpr std::array<unsigned long, 2> kMarkerColours = {0x13F0A7, 0xA713F0};

// The screen's pixel value for an rgb colour, whatever the visual.
unsigned long pixelFor(Display* display, unsigned long rgb) {
    XColor colour{};
    // X takes 16 bits a channel: times 257 repeats the byte, so 0xFF becomes 0xFFFF and 0x13
    // becomes 0x1313.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// A failed read gives all ones, which no masked pixel of a 24-bit screen equals, so it counts as
// "not yet".
unsigned long pixelAt(Display* display, const QPoint& at) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    // At depth 24 the mask is 0xFFFFFF, which drops the undefined padding byte. Depth 32 is kept
    // apart because shifting a 32-bit long by 32 is undefined.
    const unsigned long mask = depth >= 32 ? ~0ul : (1ul << depth) - 1;
    const unsigned long pixel = XGetPixel(image, 0, 0) & mask;
    XDestroyImage(image);
    return pixel;
}

bool allPixelsAre(Display* display, const QRect& area, unsigned long pixel) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(),
                              static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    const unsigned long mask = depth >= 32 ? ~0ul : (1ul << depth) - 1;
    bool all = true;
    for (int y = 0; all && y < area.height(); ++y)
        for (int x = 0; all && x < area.width(); ++x)
            all = (XGetPixel(image, x, y) & mask) == pixel;
    XDestroyImage(image);
    return all;
}

} // namespace

QPoint markerPlace(const QRect& desktop, const QRect& keepClear) {
    const std::array<QPoint, 4> corners = {desktop.bottomRight(), desktop.topLeft(),
                                           desktop.topRight(), desktop.bottomLeft()};
    QPoint best = desktop.bottomRight();
    long bestDistance = -1;
    const QPoint centre = keepClear.center();
    // On a 1920x1080 desktop with (0,0) 100x100 kept clear, the top-left corner is skipped and
    // (1919,1079) wins. Equal distances go to the earlier corner in the list; if all are covered,
    // the bottom-right stands.
    for (const QPoint& corner : corners) {
        if (keepClear.contains(corner))
            continue;
        const QPoint d = corner - centre;
        const long distance = long(d.x()) * d.x() + long(d.y()) * d.y();
        if (distance > bestDistance) {
            bestDistance = distance;
            best = corner;
        }
    }
    return best;
}

bool ScreenProof::waitForColour(const QRect& area, unsigned long rgb, int boundMs) {
    if (!display_)
        return false;
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    // Reading beyond the root is a BadMatch error in X, so the area is clipped first; one wholly
    // outside has nothing to wait for.
    const QRect onRoot = area & QRect(0, 0, root.width, root.height);
    if (onRoot.isEmpty())
        return true;
    const unsigned long pixel = pixelFor(display_, rgb);
    XSync(display_, False);
    // The whole area is read only once its centre shows the colour: reading
    // a large area over and over would keep the server from composing it.
    return platform::pollUntil(
        [&] {
            return pixelAt(display_, onRoot.center()) == pixel &&
                   allPixelsAre(display_, onRoot, pixel);
        },
        boundMs);
}

ScreenProof::~ScreenProof() {
    // After forgetDisplay the window is left alone, as the connection it belongs to has gone.
    if (display_ && marker_)
        XDestroyWindow(display_, marker_);
}

bool ScreenProof::waitForComposedScreen(const QRect& desktop, const QRect& keepClear, int boundMs) {
    if (!display_)
        return false;
    QElapsedTimer waited;
    waited.start();
    const QPoint at = markerPlace(desktop, keepClear);
    // Alternating keeps a marker still on show from the previous wait from passing for this one.
    secondColour_ = !secondColour_;
    const unsigned long colour = pixelFor(display_, kMarkerColours[secondColour_ ? 1 : 0]);
    if (!marker_) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = colour;
        marker_ = XCreateWindow(display_, DefaultRootWindow(display_), at.x(), at.y(), 1, 1, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
    } else {
        // A new background paints nothing by itself; it appears when the unmapped window is mapped
        // again below.
        XSetWindowBackground(display_, marker_, colour);
        XMoveWindow(display_, marker_, at.x(), at.y());
    }
    // Mapped afresh each time: a manager that fades windows fades the marker
    // in over the same time as the hidden windows out.
    XMapRaised(display_, marker_);
    XSync(display_, False);

    // Time spent on the setup counts against the bound: of 200 ms with 15 gone, 185 remain.
    const bool shown = platform::pollUntil([&] { return pixelAt(display_, at) == colour; },
                                           boundMs - static_cast<int>(waited.elapsed()));
    XUnmapWindow(display_, marker_);
    XFlush(display_);
    return shown;
}

} // namespace platform::x11
