#pragma once
// Everything the windows need from the desktop, behind one interface: the real
// implementation talks to X11 through Qt's own connection, the fake serves tests.
#include "gfx/Bitmap.h"

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

using WindowId = std::uint64_t;

// The screens as a capture without the overlay chooses among them, in
// desktop pixels: device pixels from the virtual desktop's top-left corner.
struct ScreenLayout {
    QSize desktop;
    std::vector<QRect> screens; // the primary first
    QPoint pointer;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Geometry in Qt's logical pixels.
    virtual QSize primaryScreenSize() const = 0;
    // The primary screen's place within the virtual desktop.
    virtual QRect primaryScreenGeometry() const = 0;
    virtual QRect primaryAvailableGeometry() const = 0;
    // What the screens leave to windows once panels and docks have taken
    // theirs, as one rectangle of the virtual desktop.
    virtual QRect availableDesktop() const = 0;
    virtual QRect virtualDesktop() const = 0;
    // Device pixels per logical pixel.
    virtual double devicePixelRatio() const = 0;

    // The whole virtual desktop, from its origin, in device pixels, 32 bits per pixel.
    virtual gfx::Bitmap grabScreen() = 0;
    // Only `area` (device pixels, from the virtual desktop's origin): with a
    // compositing manager the server composes what it is asked for, and a
    // whole 4K desktop takes it a tenth of a second.
    virtual gfx::Bitmap grabScreenArea(const QRect& area) { return grabScreen().copy(area); }
    virtual bool compositingManagerRunning() const = 0;
    // Without a compositing manager: returns once windows just hidden are off
    // the screen and the windows below have had time to repaint, so a screen
    // copy no longer shows them. `leaving` are the outer windows (see
    // outerWindow, taken while they were still shown) of those just hidden:
    // a window manager takes a frame off the screen some time after its
    // client, and until then the frame still shows what the client showed.
    virtual void waitForRepaint(const std::vector<WindowId>& leaving) = 0;
    // Makes the next grabScreen cheap: its buffers are made and touched now,
    // while the user still drags.
    virtual void prepareScreenCopy() = 0;
    // With a compositing manager: returns true once the screen as shown has
    // caught up with every change made so far to our windows' pictures and
    // places; false if not within a generous bound. The proof it waits for is drawn outside
    // `keepClear` (device pixels of the virtual desktop).
    virtual bool waitForComposedScreen(const QRect& keepClear) = 0;
    // With a compositing manager: returns true once every pixel of `area`
    // (device pixels of the virtual desktop) shows `colour`; false if not
    // within `boundMs`.
    virtual bool waitForScreenColour(const QRect& area, QRgb colour, int boundMs) {
        (void)area;
        (void)colour;
        (void)boundMs;
        return true;
    }
    // The window a window manager's frame puts around `window`, or the window
    // itself: what a compositing manager draws, and what must go.
    virtual WindowId outerWindow(WindowId window) = 0;

    // Our own top-level windows and the window manager.
    // The frame the window manager puts, or will put, around the window, in
    // logical pixels; none without a window manager. Empty when the manager
    // does not say before it has framed the window.
    virtual std::optional<QMargins> frameMargins(WindowId window) = 0;
    // The window manager tells a window's frame before it maps the window.
    // Where it does not (KWin), a window is placed by asking the manager to
    // put the frame's corner at a point (north-west gravity), which has to
    // be settled before the window is made.
    virtual bool framesKnownBeforeMap() const { return true; }
    // Keeps `window` above `other` for as long as both are shown, as a dialog
    // stays above its window; `other` 0 lets it go again.
    virtual void keepAbove(WindowId window, WindowId other) = 0;
    // Stacks the window directly above `sibling`, another of ours.
    virtual void stackAbove(WindowId window, WindowId sibling) = 0;
    // Before every show: a window that covers the desktop for a while,
    // above panels and docks, without a taskbar entry of its own.
    virtual void markAsOverlay(WindowId window) = 0;
    // Before a show: a window a tiling manager should float, at the size and
    // place we give it, rather than tile; other managers treat it as before.
    virtual void preferFloating(WindowId window) { (void)window; }
    // Returns true once the window is on the screen, stacked by the window
    // manager; false if it is not within `ms`.
    virtual bool waitUntilShown(WindowId window, int ms) = 0;
    // Hands what is queued for the display server (a window shown just now)
    // to it at once rather than at the event loop's next turn, so that it
    // can map the window while the program goes on with other work.
    virtual void sendQueuedRequests() {}

    // By default Qt's logical geometry at devicePixelRatio(), as a whole
    // desktop copy of the compositor or portal lays the screens out.
    virtual ScreenLayout screenLayout() const;

    // The window the user works in (another program's), in device pixels from
    // the virtual desktop's origin: with its window manager's frame, or only
    // its client area. None where no window is active, or where other
    // programs' windows are out of reach (Wayland).
    virtual std::optional<QRect> activeWindowArea(bool withFrame) {
        (void)withFrame;
        return std::nullopt;
    }

    virtual QPoint cursorPos() const = 0;
    // The device pixel a pointer event happened at, on the virtual desktop.
    // Qt hands events on in logical pixels, rounded, and on a scaled screen
    // that loses which of two device pixels it was; `timestamp` says which
    // event, so the platform can look it up.
    virtual QPoint pointerDevicePixel(const QPointF& logical, unsigned long timestamp) const = 0;
    virtual bool ctrlHeld() const = 0;

    // Empty when the folder cannot be resolved.
    virtual QString desktopFolder() const = 0;
    // XDG_PICTURES_DIR and the home folder; empty when unknown.
    virtual QString picturesFolder() const;
    virtual QString homeFolder() const;
    virtual QString appDataFolder() const = 0;

    // Opens an address in the browser or a folder in the file manager.
    // False when nothing could be asked; `refused` runs when the desktop
    // turns the folder down only after it was asked (no file manager).
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFolder(const QString& path, std::function<void()> refused = {}) = 0;
    // Removes a file or a whole folder tree, no question, no trash.
    virtual bool deleteForGood(const QString& path) = 0;

    virtual void setClipboardImage(const QImage& image) = 0;
    // A clipboard manager takes the clipboard's content over when its owner ends.
    virtual bool clipboardManagerRunning() const { return false; }
    // Called once the event loop has ended: what we put on the clipboard stays
    // pasteable after the program is gone.
    virtual void keepClipboardAfterQuit() {}
    // Puts `image` on the clipboard to stay there after the program has
    // ended, for a program that ends right after; false when it will not.
    virtual bool keepPictureOnClipboard(const QImage& image) {
        setClipboardImage(image);
        return true;
    }
    virtual QImage clipboardImage() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
    // The same for a text, such as an upload's link.
    virtual bool keepTextOnClipboard(const QString& text) {
        setClipboardText(text);
        return true;
    }
    virtual QString clipboardText() const = 0;

    // Starts a program found on the search path, with no shell in between.
    virtual bool startProgram(const QString& program) = 0;
    // The program is on the search path (or, given with a path, executable).
    virtual bool programInstalled(const QString& program) const;
    // A top-level window whose WM_CLASS name or class equals className.
    virtual std::optional<WindowId> findWindowByClass(const QString& className) = 0;
    // Brings the window to the front and waits (briefly) until it has the
    // keyboard focus; false if it did not get it.
    virtual bool activateWindow(WindowId window) = 0;
    // Ctrl+V to whichever window has the keyboard focus.
    virtual bool sendPaste() = 0;

    // Where other programs' windows are out of reach (Wayland), a picture is
    // handed to a program as a file it opens instead of pasted into its window.
    virtual bool pastesIntoOtherWindows() const { return true; }
    // Starts `program` on a new file holding `picture`; false when the file
    // could not be written or the program not started.
    virtual bool openPictureWith(const QString& program, const QImage& picture) {
        (void)program;
        (void)picture;
        return false;
    }
    // Where one window cannot span the screens or be placed across them
    // (Wayland), the capture overlay is one full-screen window per screen.
    virtual bool overlayPerScreen() const { return false; }
    // The overlay must stay the active window while the main window is shown
    // above it: the window manager keeps it above its panels only then.
    virtual bool overlayKeepsFocus() const { return false; }
};

// The one platform the program uses; the test main installs the fake.
Platform& current();
void install(std::unique_ptr<Platform> platform);
// The implementation this build was made with; main installs it.
std::unique_ptr<Platform> createNative();

// The primary screen's available area, placed in the virtual desktop.
QRect primaryAvailableArea();

// Where pictures and the error report go when the user chose no folder: the
// desktop, else the pictures folder, else the home folder, the first that
// exists (many accounts have no desktop folder). Empty when none does.
QString outputFolder(const Platform& platform);
// The first of `folders` that exists as a folder; empty when none does.
QString firstExistingFolder(const QStringList& folders);

// The filesystem half of deleteForGood, shared by every implementation.
bool removePath(const QString& path);

} // namespace platform
