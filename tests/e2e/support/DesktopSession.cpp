/*
 * Runs a desktop of a chosen window manager, compositor and panel in a home folder of its own, and
 * fits it out so that the test pattern shows wherever no panel is. start() goes in a fixed order:
 * folders, session bus, manager, compositor, panel, desktop window, then a look at the screen;
 * each step uses what earlier ones left in the members, such as the bus address or the panel's
 * rectangle. Steps wait on evidence in X properties, selections and windows, and the first to fail
 * records its reason through fail(). The destructor ends the process groups. CpuLoad stands apart
 * and keeps the machine busy.
 */
#include "support/DesktopSession.h"
#include "support/XTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Generous: KWin and mutter start OpenGL on a software renderer, on a
// machine that others load too.
constexpr int kStartBoundMs = 45000;

// Returns up to 1024 items, and an empty list when the property is missing or has another type or
// format. Callers check the size before they index. Xlib delivers format 32 items as long whatever
// the width of a long, so the data can be read as such.
std::vector<long> property(Display* display, Window window, const char* name, Atom type) {
    std::vector<long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (actual == type && format == 32) {
            const auto* v = reinterpret_cast<const long*>(data);
            values.assign(v, v + count);
        }
        XFree(data);
    }
    return values;
}

// The manager's check window as EWMH says: named on the root window, and
// naming itself.
Window supportingCheck(Display* display) {
    const auto named =
        property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (named.size() != 1 || !named[0])
        return None;
    const auto self = property(display, Window(named[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return self.size() == 1 && self[0] == named[0] ? Window(named[0]) : None;
}

// Either half of WM_CLASS may match, the instance or the class name. Xlib allocates both strings,
// and they are freed here on a match and on a mismatch alike.
bool hasClass(Display* display, Window window, const QString& name) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool match = (hint.res_name && name == QString::fromLocal8Bit(hint.res_name)) ||
                       (hint.res_class && name == QString::fromLocal8Bit(hint.res_class));
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// IsViewable asks more than being mapped: the ancestors must be mapped too, so a client in a
// hidden frame does not count.
bool viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The client inside a frame: the window with WM_STATE, as xprop and xdotool find it.
Window clientIn(Display* display, Window frame, int depth = 0) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for no data at all: the type that comes back is enough, being None when the window has
    // no such property.
    XGetWindowProperty(display, frame, wmState, 0, 0, False, AnyPropertyType, &actual, &format,
                       &count, &after, &data);
    if (data)
        XFree(data);
    if (actual != None)
        return frame;
    // The frame itself is depth 0, so windows down to five levels below it are tested before the
    // search gives up.
    if (depth > 4)
        return None;
    for (Window child : e2e::childrenOf(display, frame))
        if (Window client = clientIn(display, child, depth + 1))
            return client;
    return None;
}

} // namespace

DesktopSession::DesktopSession(XServer& x, const DesktopKind& kind) : x_(x), kind_(kind) {}

DesktopSession::~DesktopSession() {
    // The whole group of each: a manager's helpers go with it.
    for (auto& p : processes_)
        if (p->state() != QProcess::NotRunning)
            ::kill(-pid_t(p->processId()), SIGTERM);
    // All have had their SIGTERM by now, so they shut down side by side; a group whose leader is
    // still there after two seconds is killed. The last wait collects the exit, so that no
    // QProcess is destroyed while its program runs.
    for (auto& p : processes_) {
        if (p->state() != QProcess::NotRunning && !p->waitForFinished(2000))
            ::kill(-pid_t(p->processId()), SIGKILL);
        p->waitForFinished(2000);
    }
    // This window belongs to the test's own connection, not to a process ended above, so it would
    // stay on the server for the next session.
    if (desktopWindow_) {
        XDestroyWindow(x_.display(), desktopWindow_);
        XSync(x_.display(), False);
    }
}

// Returns false so that a step can record its reason and leave in one statement.
bool DesktopSession::fail(const QString& why) {
    failure_ = QStringLiteral("%1: %2").arg(kind_.name, why);
    return false;
}

QStringList DesktopSession::environment() const {
    QStringList env{
        "HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_.filePath("config"),
        "XDG_CACHE_HOME=" + home_.filePath("cache"), "XDG_DATA_HOME=" + home_.filePath("data"),
        "XDG_RUNTIME_DIR=" + home_.filePath("run"),
        // No accessibility bus of its own for each GTK manager.
        "NO_AT_BRIDGE=1", "GTK_A11Y=none", "LIBGL_ALWAYS_SOFTWARE=1", "XDG_SESSION_TYPE=x11"};
    // Empty until startBus() has run, so the daemon itself starts without it and whatever launch()
    // starts later gets it.
    if (!busAddress_.isEmpty())
        env << "DBUS_SESSION_BUS_ADDRESS=" + busAddress_;
    return env;
}

// A program that could not start is not reported here; the callers find out through their waits.
// The process belongs to processes_, and the returned pointer stays good as the vector grows,
// because only the unique_ptr moves.
QProcess* DesktopSession::launch(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(x_.environment(environment()));
    // A group of its own, so that what it starts ends with it.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    // Output goes to files named after the program, such as mutter.err in the home folder. A pipe
    // would have to be read, and a second start of the same program writes to the same names.
    process->setStandardOutputFile(home_.filePath(QFileInfo(program).fileName() + ".out"));
    process->setStandardErrorFile(home_.filePath(QFileInfo(program).fileName() + ".err"));
    process->start(program, args);
    process->waitForStarted();
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

bool DesktopSession::start() {
    if (!home_.isValid())
        return fail("no home folder");
    QDir(home_.path()).mkpath("run");
    // The runtime folder has to be the owner's alone, as the XDG base directory rules ask;
    // programs may refuse one that others can enter.
    QFile::setPermissions(home_.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Display* d = x_.display();
    screen_ = QRect(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));

    const auto manager = kind_.manager;
    if (manager == WindowManagerKind::Fluxbox) {
        // It sets the background as xsetroot's heirs do: the client that
        // owns the pixmap named in _XSETROOT_ID is killed, here the test.
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_XSETROOT_ID", False));
        XSync(d, False);
        // Its style's wallpaper needs an image setter Debian does not bring
        // along (feh, ImageMagick's display); without one fbsetbg puts an
        // xmessage window in the middle of the screen, which every capture
        // there would rightly hold. An overlay of the style leaves the
        // background alone, as the users who set theirs otherwise do.
        QDir(home_.path()).mkpath(".fluxbox");
        QFile overlay(home_.filePath(".fluxbox/overlay"));
        if (!overlay.open(QIODevice::WriteOnly) || overlay.write("background: none\n") < 0)
            return fail("no style overlay for fluxbox");
    }
    if ((manager == WindowManagerKind::Mutter || manager == WindowManagerKind::KWin ||
         manager == WindowManagerKind::Xfwm4 || manager == WindowManagerKind::Marco) &&
        !startBus())
        return false;
    if (!startManager() || !startCompositor() || !startPanel())
        return false;
    // fluxbox sets a background of its style's some time after it starts.
    if ((manager == WindowManagerKind::Mutter || manager == WindowManagerKind::KWin ||
         manager == WindowManagerKind::Fluxbox) &&
        !showDesktopWindow())
        return false;
    // The desktop shows the pattern wherever no panel is: nothing of the
    // manager's own is painted over it.
    // mutter shades a band above the panel with its shadow.
    const QPoint probes[] = {{5, panel_.top() == 0 ? panel_.bottom() + 5 : 5},
                             {screen_.width() / 2, screen_.height() / 2},
                             {screen_.width() - 40, panel_.top() > screen_.height() / 2
                                                        ? panel_.top() - 40
                                                        : screen_.height() - 40}};
    // With a 30 pixel panel at the bottom of a 1920 x 1080 screen, panel_.top() is 1050 and the
    // probes are (5, 5), (960, 540) and (1880, 1010). With the same panel at the top, the first
    // moves to (5, 34) and the last to (1880, 1040).
    if (!waitFor(
            [&] {
                for (const QPoint& p : probes)
                    if ((x_.pixel(p.x(), p.y()) & 0xFFFFFF) !=
                        (XServer::patternAt(p.x(), p.y()) & 0xFFFFFF))
                        return false;
                return true;
            },
            kStartBoundMs))
        return fail("the desktop does not show the pattern");
    return true;
}

// Does not go through launch(), which sends standard output to a file: the address has to be read
// from the pipe.
bool DesktopSession::startBus() {
    auto bus = std::make_unique<QProcess>();
    bus->setProcessEnvironment(x_.environment(environment()));
    // The destructor signals by negative process id, which reaches only a process that leads its
    // own group.
    bus->setChildProcessModifier([] { ::setpgid(0, 0); });
    // The address is printed once the bus listens.
    bus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QProcess* started = bus.get();
    processes_.push_back(std::move(bus));
    QElapsedTimer waited;
    waited.start();
    QByteArray line;
    // The address can arrive in pieces, so they are gathered until the line end. A daemon that
    // exits ends the loop early, and ten seconds bound it otherwise.
    while (!line.contains('\n') && waited.elapsed() < 10000 &&
           started->state() != QProcess::NotRunning) {
        started->waitForReadyRead(500);
        line += started->readAllStandardOutput();
    }
    busAddress_ = QString::fromLocal8Bit(line).trimmed();
    return busAddress_.isEmpty() ? fail("no session bus") : true;
}

bool DesktopSession::startManager() {
    QProcess* process = nullptr;
    switch (kind_.manager) {
    case WindowManagerKind::Mutter:
        process = launch("mutter", {"--x11", "--replace"});
        break;
    case WindowManagerKind::KWin:
        process = launch("kwin_x11", {"--replace"});
        break;
    case WindowManagerKind::Xfwm4:
        process = launch("xfwm4", {kind_.compositor == CompositorKind::Own ? "--compositor=on"
                                                                           : "--compositor=off"});
        break;
    case WindowManagerKind::Marco:
        process = launch("marco", kind_.compositor == CompositorKind::Own
                                      ? QStringList{"--composite", "--replace"}
                                      : QStringList{"--no-composite", "--replace"});
        break;
    case WindowManagerKind::I3:
        process = launch("i3", {"-c", i3Config()});
        break;
    case WindowManagerKind::Fluxbox:
        process = launch("fluxbox", {});
        break;
    case WindowManagerKind::IceWM:
        process = launch("icewm", {});
        break;
    case WindowManagerKind::Openbox:
        process = launch("openbox", {"--sm-disable"});
        break;
    }
    // The wait also ends when the manager exits, so one that is not installed does not cost the
    // full 45 seconds. The check window tells afterwards which of the two happened.
    if (!waitFor(
            [&] {
                return process->state() == QProcess::NotRunning ||
                       (checkWindow_ = supportingCheck(x_.display())) != None;
            },
            kStartBoundMs) ||
        !checkWindow_)
        return fail("the window manager did not name its check window");
    return true;
}

bool DesktopSession::startCompositor() {
    switch (kind_.compositor) {
    case CompositorKind::Off:
        // No wait here: with no compositor nobody would take the selection, and the wait below
        // would run out.
        return true;
    case CompositorKind::Own:
        // The manager was started with its compositor on, so there is nothing to launch, only the
        // selection to wait for.
        break;
    case CompositorKind::PicomXrender:
        launch("picom", {"--backend", "xrender"});
        break;
    case CompositorKind::PicomGlx:
        launch("picom", {"--backend", "glx"});
        break;
    }
    const Atom selection = XInternAtom(x_.display(), "_NET_WM_CM_S0", False);
    if (!waitFor([&] { return XGetSelectionOwner(x_.display(), selection) != None; },
                 kStartBoundMs))
        return fail("nobody took the compositing selection");
    return true;
}

bool DesktopSession::startPanel() {
    Display* d = x_.display();
    if (kind_.manager == WindowManagerKind::I3) {
        // i3 keeps its bar out of the tiling area itself and says nothing of
        // a work area: the bar's window on the screen is the evidence.
        std::vector<unsigned long> bars;
        if (!waitFor([&] { return !(bars = viewableWithClass("i3bar")).empty(); }, kStartBoundMs))
            return fail("i3bar did not show");
        // Takes the first bar found; start() places its probes around this rectangle.
        panel_ = x_.clientRect(bars.front());
        return true;
    }
    // Other kinds launch nothing, but the wait below holds for them too: something, such as a bar
    // of the manager's own, must take room off the work area.
    if (kind_.panel == PanelKind::Tint2)
        launch("tint2", {});
    else if (kind_.panel == PanelKind::Xfce4)
        launch("xfce4-panel", {});
    std::vector<long> area;
    if (!waitFor(
            [&] {
                // The property holds four numbers for each virtual desktop, and the first
                // desktop's are used. The last value read stays in area for the code after the
                // wait.
                area = property(d, DefaultRootWindow(d), "_NET_WORKAREA", XA_CARDINAL);
                return area.size() >= 4 && QRect(area[0], area[1], area[2], area[3]) != screen_;
            },
            kStartBoundMs))
        return fail("the panel took no room off the work area");
    const QRect work(area[0], area[1], area[2], area[3]);
    // QRect's bottom() is the last row inside. A work area of 0, 0, 1920 x 1050 on a 1080 high
    // screen ends at row 1049, before 1079, so the panel is 30 rows from 1050. A work area from
    // row 30 to the end gives a panel of rows 0 to 29.
    if (work.bottom() < screen_.bottom())
        panel_ = QRect(0, work.bottom() + 1, screen_.width(), screen_.bottom() - work.bottom());
    else
        panel_ = QRect(0, 0, screen_.width(), work.top());
    return true;
}

bool DesktopSession::showDesktopWindow() {
    Display* d = x_.display();
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = XServer::patternPixmap(d);
    desktopWindow_ =
        XCreateWindow(d, DefaultRootWindow(d), 0, 0, screen_.width(), screen_.height(), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d, desktopWindow_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
    XStoreName(d, desktopWindow_, "Desktop");
    XSizeHints hints{};
    // Tells the manager that the position is asked for, so that it does not place the window by
    // its own policy.
    hints.flags = USPosition | PPosition;
    XSetWMNormalHints(d, desktopWindow_, &hints);
    XMapWindow(d, desktopWindow_);
    XSync(d, False);
    // A managing client gets the map request first and maps the window in its own time, so XSync
    // alone does not mean that it shows.
    if (!waitFor([&] { return viewable(d, desktopWindow_); }, kStartBoundMs))
        return fail("the desktop window did not show");
    return true;
}

QString DesktopSession::i3Config() {
    // The configuration a new user gets, without the programs it starts
    // at login (the configuration wizard among them): they are not here.
    QFile in("/etc/i3/config");
    in.open(QIODevice::ReadOnly);
    const QString path = home_.filePath("i3config");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QTextStream lines(&in);
    QTextStream written(&out);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        // Drops a line such as "exec --no-startup-id nm-applet", indented or not. Key bindings
        // that contain exec further on stay, and so do exec_always lines, since a space must
        // follow the word.
        if (!line.trimmed().startsWith("exec "))
            written << line << '\n';
    }
    // The streams and files are flushed and closed as the function ends, so the caller gets the
    // path of a finished file.
    return path;
}

std::vector<unsigned long> DesktopSession::viewableWithClass(const QString& name) const {
    Display* d = x_.display();
    std::vector<unsigned long> found;
    // Looks at windows down to four levels below the root, as managers may put a client inside
    // frames. A match that is viewable is not searched further, so its own children add no second
    // entry.
    std::function<void(Window, int)> visit = [&](Window w, int depth) {
        for (Window child : e2e::childrenOf(d, w)) {
            if (hasClass(d, child, name) && viewable(d, child))
                found.push_back(child);
            else if (depth < 3)
                visit(child, depth + 1);
        }
    };
    visit(DefaultRootWindow(d), 0);
    return found;
}

unsigned long DesktopSession::clientUnderPointer(const QPoint& at) const {
    Display* d = x_.display();
    const Window rootWindow = DefaultRootWindow(d);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(d, rootWindow, &root, &child, &rootX, &rootY, &x, &y, &mask);
    const QPoint before(rootX, rootY);
    XWarpPointer(d, None, rootWindow, 0, 0, 0, 0, at.x(), at.y());
    // The server handles requests in order, so this answer already reflects the warp. The child it
    // gives is the top-level window there, often a manager's frame, or 0 over the bare root
    // window.
    XQueryPointer(d, rootWindow, &root, &child, &rootX, &rootY, &x, &y, &mask);
    // Back where it was: xdotool's next move there waits for a motion it
    // would never see.
    XWarpPointer(d, None, rootWindow, 0, 0, 0, 0, before.x(), before.y());
    XSync(d, False);
    if (!child)
        return 0;
    const Window client = clientIn(d, child);
    // Windows that no manager has taken over carry no WM_STATE; for them the top-level window
    // itself is the answer.
    return client ? client : child;
}

// Turns the atoms into names such as _NET_WM_STATE_FULLSCREEN, in the property's order. A window
// without the property gives an empty list.
QStringList DesktopSession::states(unsigned long window) const {
    QStringList names;
    for (long atom : property(x_.display(), window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(x_.display(), Atom(atom));
        if (name) {
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    return names;
}

CpuLoad::CpuLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        // Writing to the null device does not block, so each process keeps running flat out; a
        // pipe that nobody reads would fill and stop it.
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start("yes", {});
        p->waitForStarted();
        processes_.push_back(std::move(p));
    }
}

CpuLoad::~CpuLoad() {
    for (auto& p : processes_) {
        // Killed one after the other, each waited for, so that the load is gone before the next
        // test measures anything.
        p->kill();
        p->waitForFinished(2000);
    }
}
