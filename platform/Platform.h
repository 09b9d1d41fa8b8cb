#pragma once
// Everything the windows need from the desktop, behind one interface: the real
// implementation talks to X11 through Qt's own connection, the fake serves tests.
#include "gfx/Bitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

using WindowId = std::uint64_t;

class Platform {
public:
    virtual ~Platform() = default;

    // Geometry in Qt's logical pixels.
    virtual QSize primaryScreenSize() const = 0;
    // The primary screen's place within the virtual desktop.
    virtual QRect primaryScreenGeometry() const = 0;
    virtual QRect primaryAvailableGeometry() const = 0;
    virtual QRect virtualDesktop() const = 0;
    // Device pixels per logical pixel.
    virtual double devicePixelRatio() const = 0;

    // The whole virtual desktop, from its origin, in device pixels, 32 bits per pixel.
    virtual gfx::Bitmap grabScreen() = 0;
    virtual bool compositingManagerRunning() const = 0;
    // Returns once windows just hidden are off the screen (and a compositing
    // manager has repainted), so a screen copy no longer shows them.
    virtual void waitForRepaint() = 0;

    virtual QPoint cursorPos() const = 0;
    virtual bool ctrlHeld() const = 0;

    // Empty when the folder cannot be resolved.
    virtual QString desktopFolder() const = 0;
    virtual QString appDataFolder() const = 0;

    // Opens an address in the browser or a folder in the file manager.
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFolder(const QString& path) = 0;
    // Removes a file or a whole folder tree, no question, no trash.
    virtual bool deleteForGood(const QString& path) = 0;

    virtual void setClipboardImage(const QImage& image) = 0;
    virtual QImage clipboardImage() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;

    // Starts a program found on the search path, with no shell in between.
    virtual bool startProgram(const QString& program) = 0;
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
};

// The one platform the program uses; the test main installs the fake.
Platform& current();
void install(std::unique_ptr<Platform> platform);
// The implementation this build was made with; main installs it.
std::unique_ptr<Platform> createNative();

// The filesystem half of deleteForGood, shared by every implementation.
bool removePath(const QString& path);

} // namespace platform
