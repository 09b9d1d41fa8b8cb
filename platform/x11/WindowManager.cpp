#include "platform/x11/WindowManager.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace platform::x11 {

namespace {

std::vector<long> cardinals(Display* display, Window window, const char* name, Atom type) {
    std::vector<long> result;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (actual == type && format == 32) {
            const auto* values = reinterpret_cast<const long*>(data);
            result.assign(values, values + count);
        }
        XFree(data);
    }
    return result;
}

bool supports(Display* display, const char* name) {
    const auto atoms = cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
    const auto wanted = static_cast<long>(XInternAtom(display, name, False));
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

void sendToRoot(Display* display, Window window, const char* message, std::vector<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    for (size_t i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

std::optional<QMargins> readExtents(Display* display, Window window) {
    const auto e = cardinals(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (e.size() != 4)
        return std::nullopt;
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])); // left, top, right, bottom
}

// Adds or removes states in the property of a window the manager does not
// hold: one that is not mapped. A mapped one is asked for by message.
void editStates(Display* display, Window window, const std::vector<Atom>& states, bool add) {
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    std::vector<long> now = cardinals(display, window, "_NET_WM_STATE", XA_ATOM);
    for (Atom state : states) {
        const auto value = static_cast<long>(state);
        const auto at = std::find(now.begin(), now.end(), value);
        if (add && at == now.end())
            now.push_back(value);
        if (!add && at != now.end())
            now.erase(at);
    }
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(now.data()), int(now.size()));
}

bool mapped(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

// A window just unmapped is still the manager's until it has seen the unmap:
// it then marks the window withdrawn and drops the states we set, so states
// set before that would be lost. Bounded: a manager that keeps no WM_STATE
// is not waited for long.
void awaitWithdrawal(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const auto state = cardinals(display, window, "WM_STATE", wmState);
        if (state.empty() || state[0] == WithdrawnState || waited.elapsed() >= 250)
            return;
        QThread::usleep(500);
    }
}

} // namespace

bool windowManagerRunning(Display* display) {
    const auto check =
        cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return check.size() == 1 && check[0] != 0;
}

std::optional<QMargins> frameExtents(Display* display, unsigned long window) {
    if (!windowManagerRunning(display))
        return QMargins();
    if (auto known = readExtents(display, window))
        return known;
    if (mapped(display, window) || !supports(display, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;
    // The manager answers by setting the property; a manager that offers the
    // request answers at once, so a short bound is plenty.
    sendToRoot(display, window, "_NET_REQUEST_FRAME_EXTENTS", {});
    XFlush(display);
    QElapsedTimer waited;
    waited.start();
    do {
        if (auto answer = readExtents(display, window))
            return answer;
        QThread::usleep(500);
    } while (waited.elapsed() < 300);
    return std::nullopt;
}

void setTransientFor(Display* display, unsigned long window, unsigned long owner) {
    if (owner)
        XSetTransientForHint(display, window, owner);
    else
        XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
    XFlush(display);
}

void markAsOverlay(Display* display, unsigned long window, bool fullScreen) {
    if (windowManagerRunning(display) && !mapped(display, window))
        awaitWithdrawal(display, window);
    std::vector<Atom> states{XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
                             XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                             XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    // Most managers keep a window that is not full-screen inside the work
    // area, beneath or beside the panels; full-screen it covers them.
    if (fullScreen)
        states.push_back(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    editStates(display, window, states, true);
    XFlush(display);
}

void preferFloating(Display* display, unsigned long window) {
    const Atom property = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const auto dialog = static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    std::vector<long> types = cardinals(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), dialog) != types.end())
        return;
    if (types.empty())
        types.push_back(static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False)));
    types.push_back(dialog);
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    XFlush(display);
}

void stackAbove(Display* display, unsigned long window, unsigned long sibling) {
    if (windowManagerRunning(display) && supports(display, "_NET_RESTACK_WINDOW")) {
        // 2: as a pager asks, which managers carry out whatever their focus rules say.
        sendToRoot(display, window, "_NET_RESTACK_WINDOW", {2, long(sibling), Above});
    } else {
        XWindowChanges changes{};
        changes.sibling = sibling;
        changes.stack_mode = Above;
        XConfigureWindow(display, window, CWSibling | CWStackMode, &changes);
    }
    XFlush(display);
}

bool isViewable(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

} // namespace platform::x11
