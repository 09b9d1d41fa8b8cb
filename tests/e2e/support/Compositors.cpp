/*
 * Brings up one compositing desktop on a test server and holds the caller until it can be used.
 * Control passes through a chain of waits: a session bus where one is needed, the window manager's
 * check window, the owner of the compositing selection, and last the pattern on the screen. Each
 * stage relies on the one before, and the first that fails ends the start with false. The
 * processes are started through the XServer, and the bus address reaches the managers through
 * their environment.
 */
#include "support/Compositors.h"

#include "support/XServer.h"

#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Reads one 32-bit item of whatever type, so the same function serves for window ids and pixmap
// ids. A missing property, or one of another format, gives 0.
Window windowProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands out format 32 items as unsigned long, even where a long has 64 bits, hence
        // the cast below.
        if (count == 1 && format == 32)
            result = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return result;
}

// A window manager has taken over: its check window exists and names itself.
bool windowManagerUp(Display* display) {
    const Window check =
        windowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    // The check window has to carry its own id as well: an id on the root window alone may be left
    // from a manager that is gone.
    return check && windowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

bool compositorUp(Display* display) {
    // The selection's name ends in the screen number, so screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}

// The screen shows the pattern at a few places away from any panel.
bool patternShown(const XServer& x) {
    // The pattern's alpha is set to opaque before comparing, because here the whole 32-bit value
    // must agree. The screen must be larger than 1500 x 777 for the second place to lie on it.
    for (const QPoint at : {QPoint(301, 203), QPoint(1500, 777), QPoint(960, 540)})
        if (x.pixel(at.x(), at.y()) != (XServer::patternAt(at.x(), at.y()) | 0xFF000000u))
            return false;
    return true;
}

// Managers that paint their own background cover the root window: the
// pattern goes into a desktop window, below everything else.
void showPatternOnDesktopWindow(Display* display) {
    const Window root = DefaultRootWindow(display);
    // The root window's property names the pixmap that holds the pattern, so the desktop window
    // can use it as its background and the server paints it without any drawing here.
    const Pixmap pattern = windowProperty(display, root, "_XROOTPMAP_ID");
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root, &rootAttributes);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = pattern;
    const Window desktop =
        XCreateWindow(display, root, 0, 0, rootAttributes.width, rootAttributes.height, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    // The type must be set before the window is mapped, since a manager reads it when it takes the
    // window over.
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, desktop, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = rootAttributes.width;
    hints.height = rootAttributes.height;
    XSetWMNormalHints(display, desktop, &hints);
    XStoreName(display, desktop, "Testmuster");
    XMapWindow(display, desktop);
    // Sends the requests on and waits until the server has handled them; the wait for the pattern
    // follows.
    XSync(display, False);
}

bool installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

} // namespace

const char* nameOf(Compositing desktop) {
    switch (desktop) {
    case Compositing::Xcompmgr: return "xcompmgr";
    case Compositing::Mutter: return "mutter";
    case Compositing::KWin: return "kwin";
    case Compositing::Xfwm4: return "xfwm4";
    case Compositing::PicomXrender: return "picom_xrender";
    case Compositing::PicomGlx: return "picom_glx";
    case Compositing::Marco: return "marco";
    }
    return "?";
}

bool startCompositingDesktop(XServer& x, Compositing desktop) {
    Display* display = x.display();
    // Managers that talk to a settings service (xfwm4's xfconf, mutter's and
    // marco's settings) get a session bus of their own, gone with the server.
    QStringList env;
    if (desktop != Compositing::Xcompmgr) {
        if (!installed("dbus-daemon"))
            return false;
        QProcess* bus = x.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus->waitForReadyRead(10000))
            return false;
        // The daemon prints its address with a line end, which trimmed() takes off.
        env << "DBUS_SESSION_BUS_ADDRESS=" + QString::fromLatin1(bus->readLine()).trimmed();
    }
    // Gives false at once for a program that is not installed, so the caller does not sit out the
    // 30 seconds.
    auto startManager = [&](const char* program, const QStringList& args) {
        if (!installed(program))
            return false;
        x.start(QString::fromLatin1(program), args, env);
        return waitFor([&] { return windowManagerUp(display); }, 30000);
    };
    bool started = false;
    switch (desktop) {
    case Compositing::Xcompmgr:
        started = x.startWindowManager() && x.startCompositor();
        break;
    case Compositing::Mutter:
        started = startManager("mutter", {"--x11", "--replace"});
        break;
    case Compositing::KWin:
        started = startManager("kwin_x11", {"--replace"});
        break;
    case Compositing::Xfwm4:
        started = startManager("xfwm4", {"--compositor=on"});
        break;
    case Compositing::PicomXrender:
    case Compositing::PicomGlx:
        // xfwm4 runs with its compositor off, because only one client can own the compositing
        // selection and picom is to have it.
        started = startManager("xfwm4", {"--compositor=off"}) && installed("picom");
        if (started)
            x.start("picom",
                    {"--backend", desktop == Compositing::PicomGlx ? "glx" : "xrender"});
        break;
    case Compositing::Marco:
        started = startManager("marco", {"--composite", "--replace"});
        break;
    }
    if (!started || !waitFor([&] { return compositorUp(display); }, 30000))
        return false;
    // The window comes only after the manager has taken over, so that it is managed as a desktop
    // window and kept below the others.
    if (desktop == Compositing::Mutter || desktop == Compositing::KWin)
        showPatternOnDesktopWindow(display);
    return waitFor([&] { return patternShown(x); }, 30000);
}
