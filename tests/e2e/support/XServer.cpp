/*
 * Starts a private Xvfb, keeps one Xlib connection to it, and uses that connection to set up and
 * inspect the screen. When no server comes up the connection stays null, and the methods use it
 * without a check, so ok() has to be asked first. Programs launched through start() are kept in
 * children_, whose indexes also name their log files. They share the environment that points
 * DISPLAY at this server, and they end before the connection and the server do.
 */
#include "support/XServer.h"
#include "support/XTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <optional>

// The condition is tested at once and then after each 50 ms pause. Time spent inside it counts
// towards the limit, so a slow condition can overrun `ms`, and with `ms` at 0 it is not tested at
// all.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString builtProgram(const QString& name) {
    for (const QString& dir : {QStringLiteral(BILDFANG_BIN_DIR), QStringLiteral(BILDFANG_E2E_DIR)})
        if (QFileInfo(dir + "/" + name).isExecutable())
            return dir + "/" + name;
    // With no executable in either build folder the bare name goes back, which leaves QProcess to
    // look it up on the PATH.
    return name;
}

XServer::XServer(int width, int height) {
    // Display numbers 300 to 399 are tried in turn, passing over those with a lock file or socket.
    // Setting number_ ends the loop; if it is still -1 afterwards, display_ is null too.
    for (int n = 300; n < 400 && number_ < 0; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(n), "-screen", "0",
                       QStringLiteral("%1x%2x24").arg(width).arg(height), "-noreset", "-nolisten",
                       "tcp", "+extension", "MIT-SHM"});
        // A failure here means Xvfb itself could not be launched, which another display number
        // would not change.
        if (!server_.waitForStarted())
            return;
        const QByteArray displayName = QStringLiteral(":%1").arg(n).toLatin1();
        // The process counts as started before it accepts connections, so connecting is retried
        // for about 5 seconds (100 times 50 ms).
        for (int i = 0; i < 100 && !display_; ++i) {
            QThread::msleep(50);
            if (server_.state() != QProcess::Running)
                break;
            display_ = XOpenDisplay(displayName.constData());
        }
        if (display_)
            number_ = n;
        else {
            // server_ is reused for the next number, and QProcess refuses to start while its
            // previous program is still running.
            server_.kill();
            server_.waitForFinished();
        }
    }
}

// Children go first, while their display still exists, then our connection, then the server. Xvfb
// is asked to terminate before it is killed so that it can remove its lock file and socket; left
// behind, they would make the constructor skip that number.
XServer::~XServer() {
    for (auto& child : children_) {
        child->kill();
        child->waitForFinished(2000);
    }
    if (display_)
        XCloseDisplay(display_);
    server_.terminate();
    if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished();
    }
}

// Red and green hold the low bytes of x and y, blue the high parts: (1000, 600) is 3*256+232 and
// 2*256+88, giving red 232, green 88 and blue 3*16+2 = 50. Colours stay unique while both
// coordinates are below 4096, since each high part then fits in four bits.
QRgb XServer::patternAt(int x, int y) {
    // Every pixel of a 4K desktop differs from its neighbours and from far-off pixels.
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8)) & 0xFF);
}

void XServer::paintPattern() {
    paintPatternOn(display_);
}

void XServer::paintPatternOn(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = patternPixmap(display);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    // A compositing manager paints the desktop from these properties, not
    // from the window background; the pixmap stays for as long as we are connected.
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
        const Atom atom = XInternAtom(display, name, False);
        // For format 32 Xlib reads an array of C longs, whatever their size, so a Pixmap, itself
        // an unsigned long, can be passed directly.
        XChangeProperty(display, root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    // A new background pixmap does not repaint what is already shown; clearing the window draws
    // it.
    XClearWindow(display, root);
    XSync(display, False);
}

unsigned long XServer::patternPixmap(Display* display) {
    const int screen = DefaultScreen(display);
    const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
    const Window root = RootWindow(display, screen);
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, nullptr, w, h, 32, 0);
    // The buffer is allocated only now because XCreateImage works out bytes_per_line. It has to
    // come from malloc, as XDestroyImage below frees it together with the image.
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * h));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < w; ++x)
            row[x] = patternAt(x, y) & 0xFFFFFF;
    }
    // Depth 24 here must agree with the image above and with the root window, which the
    // constructor's "x24" screen provides.
    const Pixmap pixmap = XCreatePixmap(display, root, w, h, 24);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, w, h);
    XFreeGC(display, gc);
    XDestroyImage(image);
    return pixmap;
}

bool XServer::setMonitors(const std::vector<QRect>& monitors) {
    // Through this connection, not xrandr: the server drops a client's
    // monitors when the client goes.
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResources(display_, root);
    if (!resources || resources->noutput < 1)
        return false;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i];
        // The first takes over the server's only output, which would otherwise
        // stay a monitor of its own covering everything.
        XRRMonitorInfo* info = XRRAllocateMonitor(display_, i == 0 ? 1 : 0);
        info->name =
            XInternAtom(display_, QStringLiteral("M%1").arg(i).toLatin1().constData(), False);
        info->x = m.x();
        info->y = m.y();
        info->width = m.width();
        info->height = m.height();
        info->mwidth = 500;
        info->mheight = 280;
        info->primary = i == 0;
        if (i == 0)
            info->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display_, root, info);
        XRRFreeMonitors(info);
    }
    XRRFreeScreenResources(resources);
    XSync(display_, False);
    int count = 0;
    // Asks the server again, since XRRSetMonitor returns no result. Only the number of monitors is
    // compared, not their positions or sizes.
    XRRMonitorInfo* now = XRRGetMonitors(display_, root, False, &count);
    XRRFreeMonitors(now);
    return count == int(monitors.size());
}

// On a 1920x1080 screen, a height of 40 puts the dock at y = 1040, reserves 40 pixels at the
// bottom from x = 0 to 1919, and then waits for a work area 1040 high. The dock window is never
// destroyed here, so it lasts as long as the connection.
bool XServer::startDock(int height, QRgb colour) {
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour & 0xFFFFFF;
    const Window dock = XCreateWindow(display_, DefaultRootWindow(display_), 0,
                                      root.height - height, root.width, height, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dockType = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, dock, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dockType), 1);
    // left, right, top, bottom, then the start and end of each along its edge.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, root.width - 1};
    XChangeProperty(display_, dock, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    12);
    // The older four-value form of the same reservation, for managers that do not read the partial
    // one.
    const long plain[4] = {0, 0, 0, height};
    XChangeProperty(display_, dock, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(plain), 4);
    // Placed where it asks to be: without this a window manager places it itself.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = 0;
    hints.y = root.height - height;
    XSetWMNormalHints(display_, dock, &hints);
    XMapWindow(display_, dock);
    XSync(display_, False);
    const Atom workarea = XInternAtom(display_, "_NET_WORKAREA", False);
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    // Reads a root property of any type as longs, so it serves both the work area and the check
    // window. An absent property gives an empty list.
    auto cardinals = [&](Atom atom) {
        std::vector<long> values;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom, 0, 64, False,
                               AnyPropertyType, &actual, &format, &count, &after,
                               &data) == Success &&
            data) {
            const auto* v = reinterpret_cast<const long*>(data);
            values.assign(v, v + count);
            XFree(data);
        }
        return values;
    };
    // Without a check window no manager is running to update the work area, and waiting for it
    // would only time out.
    if (cardinals(check).empty())
        return true;
    // A dock mapped while the manager is still starting up can be missed by
    // it; mapped again, it is not.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The work area is x, y, width, height per desktop, so area[3] is the first desktop's
        // height. The match is exact: a second panel reserving room at the top or bottom would
        // keep it from holding. Each of the three attempts waits up to 3 seconds.
        if (waitFor(
                [&] {
                    const auto area = cardinals(workarea);
                    return area.size() >= 4 && area[3] == root.height - height &&
                           clientRect(dock).top() == root.height - height;
                },
                3000))
            return true;
        XUnmapWindow(display_, dock);
        XMapWindow(display_, dock);
        XSync(display_, False);
    }
    return false;
}

QRect XServer::clientRect(unsigned long window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which is the frame once a manager has
    // reparented the window. Translating the window's own origin gives root coordinates either
    // way.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

QRect XServer::frameRect(unsigned long window) const {
    const QRect client = clientRect(window);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QMargins frame;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_FRAME_EXTENTS", False), 0,
                           4, False, XA_CARDINAL, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (count == 4) {
            const auto* e = reinterpret_cast<const long*>(data);
            // The property lists left, right, top, bottom, while QMargins takes left, top, right,
            // bottom. Extents 1, 1, 24, 4 around a 400x300 client at (101, 124) give a 402x328
            // frame at (100, 100).
            frame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
        }
        XFree(data);
    }
    if (count == 4)
        return client.marginsAdded(frame);
    // A manager that tells no extents (i3): the outermost window around
    // the client, below the root, is its frame.
    Window outer = window;
    while (const Window parent = e2e::parentOf(display_, outer))
        outer = parent;
    if (outer == window)
        return client;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, outer, &attributes))
        return client;
    // X reports the position of the border's outer corner but a size without the border, so it is
    // added on both sides: 400 wide with a border of 2 makes 404.
    return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width);
}

// `title` is a case-sensitive regular expression that may match anywhere in the name. Ids come
// back as decimal strings, a parent before its children.
QStringList XServer::visibleWindows(const QString& title) const {
    const QRegularExpression pattern(title);
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // A missing _NET_WM_NAME, or one of another type, falls back to WM_NAME; with neither the name
    // is empty. The length 1024 counts 32-bit units, so up to 4096 bytes are read.
    auto nameOf = [&](Window w) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString name;
        if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &actual, &format, &count,
                               &after, &data) == Success &&
            data && actual == utf8)
            name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        else {
            if (data)
                XFree(data);
            data = nullptr;
            char* plain = nullptr;
            if (XFetchName(display_, w, &plain) && plain) {
                name = QString::fromLocal8Bit(plain);
                XFree(plain);
            }
            return name;
        }
        XFree(data);
        return name;
    };
    QStringList found;
    std::function<void(Window)> visit = [&](Window parent) {
        for (Window w : e2e::childrenOf(display_, parent)) {
            XWindowAttributes attributes{};
            // Nothing below an unviewable window can be viewable, so its whole subtree is skipped.
            if (!XGetWindowAttributes(display_, w, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (pattern.match(nameOf(w)).hasMatch())
                found << QString::number(w);
            visit(w);
        }
    };
    visit(DefaultRootWindow(display_));
    return found;
}

namespace {

// The pixel value at (x, y) of `drawable` as the server keeps it; nothing
// when it cannot be read.
std::optional<unsigned long> rawPixel(Display* display, Drawable drawable, int x, int y) {
    XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const unsigned long raw = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return raw;
}

} // namespace

QRgb XServer::pixel(int x, int y) const {
    const auto raw = rawPixel(display_, DefaultRootWindow(display_), x, y);
    // Pixels are made opaque, so black is 0xFF000000 and stays distinct from the 0 that means the
    // read failed.
    return raw ? 0xFF000000u | (*raw & 0xFFFFFF) : 0;
}

QRgb XServer::windowPixel(unsigned long window, int x, int y) const {
    XWindowAttributes attributes{};
    // XGetImage raises an X error on a window that is not viewable, so the state is checked before
    // reading.
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    const auto raw = rawPixel(display_, window, x, y);
    if (!raw)
        return 0;
    // Only a 32-bit window has alpha in its top byte; at other depths that byte carries nothing
    // and is replaced by full opacity.
    return attributes.depth == 32 ? QRgb(*raw) : 0xFF000000u | (*raw & 0xFFFFFF);
}

// `area` must lie wholly on the screen, as XGetImage raises an X error otherwise. Pixel (0, 0) of
// the result is the area's top left corner.
QImage XServer::grab(const QRect& area) const {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(),
                              area.width(), area.height(), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            result.setPixel(x, y, 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return result;
}

QProcess* XServer::startCompositor() {
    QProcess* compositor = start("xcompmgr", {});
    const Atom atom = XInternAtom(display_, "_NET_WM_CM_S0", False);
    // Any owner of screen 0's compositing selection satisfies this, so no other compositing
    // manager should be running. The process stays in children_ even when null is returned.
    return waitFor([&] { return XGetSelectionOwner(display_, atom) != None; }, 5000) ? compositor
                                                                                     : nullptr;
}

bool XServer::startWindowManager() {
    start("openbox", {"--sm-disable"});
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    for (int i = 0; i < 100; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // XGetWindowProperty also returns Success for a property that does not exist, so the item
        // count is what shows that the manager has announced itself.
        const bool up =
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            count == 1;
        if (data)
            XFree(data);
        if (up)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void XServer::setRootCardinals(const char* property, const std::vector<long>& values) {
    const Atom atom = XInternAtom(display_, property, False);
    XChangeProperty(display_, DefaultRootWindow(display_), atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(display_, False);
}

QProcessEnvironment XServer::environment(const QStringList& extraEnv) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name());
    env.remove("QT_QPA_PLATFORM");
    // An X11 session even when the tests run on a Wayland desktop.
    env.remove("WAYLAND_DISPLAY");
    env.remove("XDG_SESSION_TYPE");
    env.remove("BILDFANG_PLATFORM");
    // Applied after the removals, so a caller can set a removed variable again. Only the first '='
    // separates: "A=b=c" sets A to "b=c".
    for (const QString& pair : extraEnv)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return env;
}

XServer::Result XServer::run(const QString& program, const QStringList& args, int timeoutMs,
                             const QStringList& extraEnv) const {
    QProcess process;
    process.setProcessEnvironment(environment(extraEnv));
    process.start(program, args);
    Result result;
    // This is also false when the program could not be started. Either way the result keeps code
    // -1 with empty output; a crash gives -1 too, but with what the program had written.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QProcess* XServer::start(const QString& program, const QStringList& args,
                         const QStringList& extraEnv, bool piped) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(extraEnv));
    if (!piped) {
        // The log is named after the index this process is about to get in children_. errorLog()
        // relies on that, so entries must not be removed or reordered.
        const QString log = logs_.filePath(QString::number(children_.size()));
        process->setStandardOutputFile(log + ".out");
        process->setStandardErrorFile(log + ".err");
    }
    process->start(program, args);
    process->waitForStarted();
    // Kept even if the program failed to start, so the returned pointer is never null and callers
    // have to check the process itself. It stays valid as the vector grows, because the vector
    // moves only the owning pointers.
    children_.push_back(std::move(process));
    return children_.back().get();
}

// Reads the whole file again on each call. A process started with `piped` has no log file, and one
// not started here is not found; both give an empty string.
QString XServer::errorLog(const QProcess* process) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == process) {
            QFile log(logs_.filePath(QString::number(i) + ".err"));
            return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll())
                                                 : QString();
        }
    return {};
}
