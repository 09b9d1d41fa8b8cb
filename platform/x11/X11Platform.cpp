#include "platform/x11/X11Platform.h"

#include "platform/ClipboardKeeper.h"
#include "platform/DesktopOpener.h"
#include "platform/posix/Poll.h"
#include "platform/posix/UserFolders.h"
#include "platform/x11/EarlyScreenCopy.h"
#include "platform/x11/WindowManager.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QString nativeFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool windowHasClass(Display* display, Window window, const QString& className) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool match = (hint.res_class && className.compare(QString::fromLocal8Bit(hint.res_class),
                                                            Qt::CaseInsensitive) == 0) ||
                       (hint.res_name && className.compare(QString::fromLocal8Bit(hint.res_name),
                                                           Qt::CaseInsensitive) == 0);
    if (hint.res_class)
        XFree(hint.res_class);
    if (hint.res_name)
        XFree(hint.res_name);
    return match;
}

// The window manager's client list, if it keeps one.
std::vector<Window> clientList(Display* display) {
    std::vector<Window> result;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 65536, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            result.assign(windows, windows + count);
        }
        XFree(data);
    }
    return result;
}

std::vector<Window> children(Display* display, Window parent) {
    Window root = 0, grandParent = 0;
    Window* kids = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &grandParent, &kids, &count) && kids) {
        result.assign(kids, kids + count);
        XFree(kids);
    }
    return result;
}

Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &kids, &count))
        return 0;
    if (kids)
        XFree(kids);
    return parent == root ? 0 : parent;
}

// The focus is on the window, inside it, or on the frame around it.
bool hasFocus(Display* display, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    for (Window w = focus; w; w = parentOf(display, w))
        if (w == window)
            return true;
    for (Window w = parentOf(display, window); w; w = parentOf(display, w))
        if (w == focus)
            return true;
    return false;
}

} // namespace

X11Platform::X11Platform() {
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        display_ = x11->display();
    if (display_) {
        grabber_ = std::make_unique<ScreenGrabber>(display_);
        proof_ = std::make_unique<x11::ScreenProof>(display_);
        trail_ = std::make_unique<x11::PointerTrail>(display_);
        qGuiApp->installNativeEventFilter(trail_.get());
    }
}

X11Platform::~X11Platform() {
    // The platform may outlive the application object, and its X connection with it.
    if (grabber_ && !qGuiApp) {
        grabber_->forgetDisplay();
        proof_->forgetDisplay();
    }
    if (trail_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(trail_.get());
}

double X11Platform::devicePixelRatio() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRect X11Platform::virtualDesktopDevice() const {
    QRect device;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        device |= QRect(static_cast<int>(std::lround(g.x() * ratio)),
                        static_cast<int>(std::lround(g.y() * ratio)),
                        static_cast<int>(std::lround(g.width() * ratio)),
                        static_cast<int>(std::lround(g.height() * ratio)));
    }
    return device;
}

gfx::Bitmap X11Platform::grabScreen() {
    const QRect device = virtualDesktopDevice();
    if (!grabber_) {
        gfx::Bitmap black(device.width(), device.height());
        black.image().fill(Qt::black);
        return black;
    }
    if (std::optional<gfx::Bitmap> early = earlyCopyOf(device))
        return std::move(*early);
    return grabber_->grab(device);
}

gfx::Bitmap X11Platform::grabScreenArea(const QRect& area) {
    if (!grabber_)
        return QtScreens::grabScreenArea(area);
    const QRect device = area.translated(virtualDesktopDevice().topLeft());
    if (std::optional<gfx::Bitmap> early = earlyCopyOf(device))
        return std::move(*early);
    return grabber_->grab(device);
}

std::optional<gfx::Bitmap> X11Platform::earlyCopyOf(const QRect& device) {
    // Only the first copy may come from the start; the screen moves on.
    if (earlyCopyTaken_)
        return std::nullopt;
    earlyCopyTaken_ = true;
    std::optional<EarlyScreenCopy> early = takeEarlyX11Copy();
    if (!early || !early->root.contains(device))
        return std::nullopt;
    if (device == early->root)
        return std::move(early->picture);
    return early->picture.copy(device.translated(-early->root.topLeft()));
}

bool X11Platform::compositingManagerRunning() const {
    if (!display_)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display_));
    const Atom atom = XInternAtom(display_, name.constData(), False);
    return XGetSelectionOwner(display_, atom) != None;
}

void X11Platform::waitForRepaint(const std::vector<WindowId>& leaving) {
    // A copy after this wait is one of the screen as it is now.
    earlyCopyTaken_ = true;
    QCoreApplication::processEvents();
    if (display_) {
        XSync(display_, False);
        // The manager unmaps a frame once it has seen its client go; a busy
        // manager can take long, and a copy taken before would hold the
        // frame with the client's last picture in it. Bounded: a manager
        // that hangs must not hang us.
        platform::pollUntil(
            [&] {
                return std::none_of(leaving.begin(), leaving.end(), [&](WindowId window) {
                    return x11::isMapped(display_, static_cast<Window>(window));
                });
            },
            2000);
    }
    // Only without a compositing manager (with one, waitForComposedScreen
    // waits for proof). The root repaints as soon as a frame is unmapped,
    // but the other programs' windows below repaint on their own time, and
    // nothing tells when they are done; two frames at 60 Hz is what they
    // need here.
    QElapsedTimer timer;
    timer.start();
    constexpr int kSettleMs = 30;
    while (timer.elapsed() < kSettleMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    if (display_)
        XSync(display_, False);
}

void X11Platform::prepareScreenCopy() {
    earlyCopyTaken_ = true; // the copy comes at the release
    if (grabber_)
        grabber_->prepare(virtualDesktopDevice());
}

WindowId X11Platform::outerWindow(WindowId window) {
    if (!display_)
        return window;
    Window outer = static_cast<Window>(window);
    while (const Window parent = parentOf(display_, outer))
        outer = parent;
    return outer;
}

bool X11Platform::waitForComposedScreen(const QRect& keepClear) {
    earlyCopyTaken_ = true;
    if (!proof_)
        return true;
    // Pictures and hides flushed through Qt share this connection and reach
    // the server before the marker.
    // Generous: a software-rendering compositor on a loaded machine is slow,
    // and the alternative to waiting is a picture with the overlay in it.
    constexpr int kBoundMs = 3000;
    return proof_->waitForComposedScreen(virtualDesktopDevice(), keepClear, kBoundMs);
}

bool X11Platform::waitForScreenColour(const QRect& area, QRgb colour, int boundMs) {
    if (!proof_)
        return true;
    return proof_->waitForColour(area.translated(virtualDesktopDevice().topLeft()),
                                 colour & 0xFFFFFF, boundMs);
}

std::optional<QMargins> X11Platform::frameMargins(WindowId window) {
    if (!display_)
        return QMargins();
    const auto device = x11::frameExtents(display_, static_cast<Window>(window));
    if (!device)
        return std::nullopt;
    const double ratio = devicePixelRatio();
    auto logical = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    return QMargins(logical(device->left()), logical(device->top()), logical(device->right()),
                    logical(device->bottom()));
}

bool X11Platform::framesKnownBeforeMap() const {
    return !display_ || x11::framesToldBeforeMap(display_);
}

bool X11Platform::overlayKeepsFocus() const {
    return display_ && x11::fullScreenAbovePanelsOnlyWhileActive(display_);
}

void X11Platform::keepAbove(WindowId window, WindowId other) {
    if (display_)
        x11::setTransientFor(display_, static_cast<Window>(window), static_cast<Window>(other));
}

void X11Platform::markAsOverlay(WindowId window) {
    if (display_)
        // A full-screen window covers one monitor only; across several the
        // overlay stays a window of the desktop's size.
        x11::markAsOverlay(display_, static_cast<Window>(window),
                           QGuiApplication::screens().size() == 1);
}

void X11Platform::preferFloating(WindowId window) {
    if (display_)
        x11::preferFloating(display_, static_cast<Window>(window));
}

void X11Platform::stackAbove(WindowId window, WindowId sibling) {
    if (display_)
        x11::stackAbove(display_, static_cast<Window>(window), static_cast<Window>(sibling));
}

bool X11Platform::waitUntilShown(WindowId window, int ms) {
    if (!display_)
        return true;
    return platform::pollUntil(
        [&] { return x11::isViewable(display_, static_cast<Window>(window)); }, ms);
}

void X11Platform::sendQueuedRequests() {
    // Qt's own connection: Xlib and xcb share its output buffer.
    if (display_)
        XFlush(display_);
}

QPoint X11Platform::cursorPos() const {
    return QCursor::pos();
}

QPoint X11Platform::pointerDevicePixel(const QPointF& logical, unsigned long timestamp) const {
    const double ratio = devicePixelRatio();
    if (trail_)
        if (auto device = trail_->find(timestamp, logical, ratio))
            return *device;
    return {static_cast<int>(std::floor(logical.x() * ratio)),
            static_cast<int>(std::floor(logical.y() * ratio))};
}

bool X11Platform::ctrlHeld() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

QString X11Platform::desktopFolder() const {
    return nativeFolder(QStandardPaths::DesktopLocation);
}

QString X11Platform::appDataFolder() const {
    return QDir::toNativeSeparators(configHome());
}

bool X11Platform::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool X11Platform::openFolder(const QString& path, std::function<void()> refused) {
    return openFolderWithDesktop(path, std::move(refused));
}

bool X11Platform::deleteForGood(const QString& path) {
    return removePath(path);
}

void X11Platform::setClipboardImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

void X11Platform::keepClipboardAfterQuit() {
    keepClipboardPicture(clipboardManagerRunning(), clipboardHelperProgram());
}

bool X11Platform::keepPictureOnClipboard(const QImage& image) {
    setClipboardImage(image);
    return keepClipboardPicture(clipboardManagerRunning(), clipboardHelperProgram()) !=
           ClipboardKept::Lost;
}

bool X11Platform::keepTextOnClipboard(const QString& text) {
    setClipboardText(text);
    return keepClipboardText(clipboardManagerRunning(), clipboardHelperProgram()) !=
           ClipboardKept::Lost;
}

ScreenLayout X11Platform::screenLayout() const {
    // Qt keeps a screen's place in device pixels and scales only its size
    // (with QT_SCALE_FACTOR, a screen right of a 1920-pixel one starts at
    // 1920 in Qt's pixels as in the server's): the root's pixels come back
    // from its place and its scaled size, not from scaling both.
    ScreenLayout layout;
    QRect desktop;
    const auto deviceRect = [](const QScreen* screen) {
        const QRect g = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        return QRect(g.topLeft(), QSize(static_cast<int>(std::lround(g.width() * ratio)),
                                        static_cast<int>(std::lround(g.height() * ratio))));
    };
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        layout.screens.push_back(deviceRect(primary));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            layout.screens.push_back(deviceRect(screen));
    for (const QRect& screen : layout.screens)
        desktop |= screen;
    for (QRect& screen : layout.screens)
        screen.translate(-desktop.topLeft());
    layout.desktop = desktop.size();
    if (display_) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x,
                          &y, &mask))
            layout.pointer = QPoint(rootX, rootY) - desktop.topLeft();
    }
    return layout;
}

std::optional<QRect> X11Platform::activeWindowArea(bool withFrame) {
    if (!display_)
        return std::nullopt;
    const Window root = DefaultRootWindow(display_);
    // The manager's word first; without a manager, the window with the focus.
    Window client = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            client = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    if (!client || !x11::isViewable(display_, client)) {
        int revert = 0;
        XGetInputFocus(display_, &client, &revert);
        if (client == None || client == PointerRoot || client == root)
            return std::nullopt;
        // The focus may sit in a child of the program's window.
        while (const Window parent = parentOf(display_, client))
            client = parent;
    }
    // The frame is the top-level window the client sits in; without a manager, itself.
    Window shown = client;
    if (withFrame)
        while (const Window parent = parentOf(display_, shown))
            shown = parent;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, shown, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, shown, root, 0, 0, &x, &y, &child))
        return std::nullopt;
    QRect area(x, y, attributes.width, attributes.height);
    // A frame's own border belongs to it; a client's is the manager's to draw over.
    if (withFrame)
        area.adjust(-attributes.border_width, -attributes.border_width, attributes.border_width,
                    attributes.border_width);
    return area.translated(-virtualDesktopDevice().topLeft());
}

bool X11Platform::clipboardManagerRunning() const {
    return display_ &&
           XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False)) != None;
}

QImage X11Platform::clipboardImage() const {
    return QGuiApplication::clipboard()->image();
}

void X11Platform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString X11Platform::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

bool X11Platform::startProgram(const QString& program) {
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

std::optional<WindowId> X11Platform::findWindowByClass(const QString& className) {
    if (!display_ || className.isEmpty())
        return std::nullopt;
    for (Window window : clientList(display_))
        if (windowHasClass(display_, window, className))
            return window;
    // No window manager list: look at the root's children and, below a
    // reparenting manager's frames, at their children.
    for (Window top : children(display_, DefaultRootWindow(display_))) {
        if (!x11::isViewable(display_, top))
            continue;
        if (windowHasClass(display_, top, className))
            return top;
        for (Window inner : children(display_, top))
            if (windowHasClass(display_, inner, className))
                return inner;
    }
    return std::nullopt;
}

bool X11Platform::activateWindow(WindowId id) {
    if (!display_)
        return false;
    const auto window = static_cast<Window>(id);
    if (x11::supports(display_, "_NET_ACTIVE_WINDOW")) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a request on the user's behalf
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display_, window);
        if (x11::isViewable(display_, window))
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    XSync(display_, False);
    // A window manager activates on its own time; keys sent before that would
    // land in whichever window still has the focus.
    return platform::pollUntil([&] { return hasFocus(display_, window); }, 1000);
}

bool X11Platform::sendPaste() {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
        return false;
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display_, XK_v);
    if (!control || !v)
        return false;
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    XTestFakeKeyEvent(display_, v, True, CurrentTime);
    XTestFakeKeyEvent(display_, v, False, CurrentTime);
    XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XFlush(display_);
    return true;
}

} // namespace platform
