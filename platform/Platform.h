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
    // XDG_PICTURES_DIR and the home folder; empty when unknown.
    virtual QString picturesFolder() const;
    virtual QString homeFolder() const;
    virtual QString appDataFolder() const = 0;

    // Opens an address in the browser or a folder in the file manager.
    virtual bool openUrl(const QString& url) = 0;
    virtual bool openFolder(const QString& path) = 0;
    // Removes a file or a whole folder tree, no question, no trash.
    virtual bool deleteForGood(const QString& path) = 0;

    virtual void setClipboardImage(const QImage& image) = 0;
    // A clipboard manager takes the clipboard's content over when its owner ends.
    virtual bool clipboardManagerRunning() const { return false; }
    virtual QImage clipboardImage() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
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
};

// The one platform the program uses; the test main installs the fake.
Platform& current();
void install(std::unique_ptr<Platform> platform);
// The implementation this build was made with; main installs it.
std::unique_ptr<Platform> createNative();

// Where pictures and the error report go when the user chose no folder: the
// desktop, else the pictures folder, else the home folder, the first that
// exists (many accounts have no desktop folder). Empty when none does.
QString outputFolder(const Platform& platform);
// The first of `folders` that exists as a folder; empty when none does.
QString firstExistingFolder(const QStringList& folders);

// The filesystem half of deleteForGood, shared by every implementation.
bool removePath(const QString& path);

} // namespace platform
