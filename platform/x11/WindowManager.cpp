#include "platform/x11/WindowManager.h"

#include "platform/posix/Poll.h"

#include <QByteArray>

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

} // namespace

namespace {

// The running manager's check window, 0 when none runs.
Window runningManager(Display* display) {
    const auto check =
        cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1 || check[0] == 0)
        return 0;
    // A manager that crashed or was replaced leaves the root's property
    // naming a window that is gone (or, later, someone else's): only a
    // window that names itself proves the manager is still there. Read on
    // a window that is gone, the property simply comes back empty.
    const auto self =
        cardinals(display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return self.size() == 1 && self[0] == check[0] ? static_cast<Window>(check[0]) : 0;
}

// A manager that lists the frame request but leaves it unanswered for a
// window it does not hold yet (fluxbox): asked once, not waited for again.
Window g_silentManager = 0;

// A window just unmapped is still the manager's until it has seen the unmap:
// it then marks the window withdrawn and drops the states we set, so states
// set before that would be lost. Bounded: a manager that keeps no WM_STATE
// is not waited for long.
void awaitWithdrawal(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    platform::pollUntil(
        [&] {
            const auto state = cardinals(display, window, "WM_STATE", wmState);
            return state.empty() || state[0] == WithdrawnState;
        },
        250);
}

} // namespace

bool windowManagerRunning(Display* display) {
    return runningManager(display) != 0;
}

namespace {

// The name the running manager gives its check window ("Metacity (Marco)", "i3").
QByteArray managerName(Display* display) {
    const Window manager = runningManager(display);
    QByteArray name;
    if (!manager)
        return name;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, manager, XInternAtom(display, "_NET_WM_NAME", False), 0, 64,
                           False, XInternAtom(display, "UTF8_STRING", False), &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            name = QByteArray(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return name;
}

} // namespace

bool fullScreenAbovePanelsOnlyWhileActive(Display* display) {
    // By the names they give their check windows: "Xfwm4", "IceWM 3.3.1 (…)",
    // "i3", "Fluxbox". KWin, mutter, marco and openbox keep a full-screen
    // window up while its dialog is active.
    const QByteArray name = managerName(display);
    return name == "Xfwm4" || name.startsWith("IceWM") || name == "i3" || name == "Fluxbox";
}

bool supports(Display* display, const char* name) {
    if (!windowManagerRunning(display))
        return false;
    const auto atoms = cardinals(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
    const auto wanted = static_cast<long>(XInternAtom(display, name, False));
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

bool framesToldBeforeMap(Display* display) {
    const Window manager = runningManager(display);
    if (!manager)
        return true;
    if (manager == g_silentManager || !supports(display, "_NET_REQUEST_FRAME_EXTENTS"))
        return false;
    // Listing the request is no promise to answer it: asked once about a
    // window of no importance, a silent manager shows itself. The answer is
    // kept on the root window with the manager's check window, so that only
    // the first start under a manager asks (a silent one costs the wait).
    static Window g_answeringManager = 0;
    if (manager == g_answeringManager)
        return true;
    const Atom kept = XInternAtom(display, "_BILDFANG_FRAMES_TOLD", False);
    const auto earlier =
        cardinals(display, DefaultRootWindow(display), "_BILDFANG_FRAMES_TOLD", XA_CARDINAL);
    bool answered = false;
    if (earlier.size() == 2 && static_cast<Window>(earlier[0]) == manager) {
        answered = earlier[1] != 0;
        if (!answered)
            g_silentManager = manager;
    } else {
        XSetWindowAttributes attributes{};
        const Window asked =
            XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent,
                          InputOutput, CopyFromParent, 0, &attributes);
        answered = frameExtents(display, asked).has_value();
        XDestroyWindow(display, asked);
        const long values[2] = {static_cast<long>(manager), answered ? 1 : 0};
        XChangeProperty(display, DefaultRootWindow(display), kept, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 2);
        XFlush(display);
    }
    if (answered)
        g_answeringManager = manager;
    return answered;
}

std::optional<QMargins> frameExtents(Display* display, unsigned long window) {
    const Window manager = runningManager(display);
    if (!manager)
        return QMargins();
    // While the manager holds the window it keeps the property current.
    if (isMapped(display, window))
        return readExtents(display, window);
    // What a window not shown carries was set for its last showing, and some
    // managers rewrite it as they let the window go (openbox leaves no frame
    // at all): a fresh answer counts first, the old one only without it.
    const auto earlier = readExtents(display, window);
    if (manager == g_silentManager || !supports(display, "_NET_REQUEST_FRAME_EXTENTS"))
        return earlier;
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XDeleteProperty(display, window, property);
    // The manager answers by setting the property; a manager that answers
    // at all answers at once, so a short bound is plenty.
    sendToRoot(display, window, "_NET_REQUEST_FRAME_EXTENTS", {});
    XFlush(display);
    std::optional<QMargins> answer;
    if (platform::pollUntil([&] { return (answer = readExtents(display, window)).has_value(); },
                            300))
        return answer;
    g_silentManager = manager;
    if (earlier) {
        const long values[4] = {earlier->left(), earlier->right(), earlier->top(),
                                earlier->bottom()};
        XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 4);
    }
    return earlier;
}

void setTransientFor(Display* display, unsigned long window, unsigned long owner) {
    if (owner)
        XSetTransientForHint(display, window, owner);
    else
        XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
    // marco (as metacity before it) lifts a transient into the layer of the
    // window it belongs to only when it is of a dialog's type: an ordinary
    // window stays in the normal layer, beneath a full-screen one. Named
    // first while held, and taken off again after, so the window is
    // ordinary the rest of the time. Other managers lift any transient, and
    // some restack a window whose type changes (fluxbox): left as it is there.
    const QByteArray manager = managerName(display);
    if (!manager.startsWith("Metacity")) { // marco: "Metacity (Marco)"
        XFlush(display);
        return;
    }
    const Atom property = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const auto dialog =
        static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    std::vector<long> types = cardinals(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    const bool firstIsDialog = !types.empty() && types.front() == dialog;
    if (owner && !firstIsDialog && !types.empty())
        types.insert(types.begin(), dialog);
    else if (!owner && firstIsDialog && types.size() > 1)
        types.erase(types.begin());
    else {
        XFlush(display);
        return;
    }
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    XFlush(display);
}

void markAsOverlay(Display* display, unsigned long window, bool fullScreen) {
    if (windowManagerRunning(display) && !isMapped(display, window))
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
    const auto dialog =
        static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    std::vector<long> types = cardinals(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), dialog) != types.end())
        return;
    if (types.empty())
        types.push_back(
            static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False)));
    types.push_back(dialog);
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    XFlush(display);
}

void stackAbove(Display* display, unsigned long window, unsigned long sibling) {
    if (supports(display, "_NET_RESTACK_WINDOW")) {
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

bool isMapped(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

bool isViewable(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace platform::x11
