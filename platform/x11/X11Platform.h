#pragma once
#include "platform/QtScreens.h"
#include "platform/x11/PointerTrail.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/ScreenProof.h"

#include <memory>
#include <optional>

namespace platform {

// The desktop as Qt and the X server see it. Needs a QGuiApplication on xcb for
// the X services; under another Qt platform those answer "not available".
class X11Platform : public QtScreens {
public:
    X11Platform();
    ~X11Platform() override;

    double devicePixelRatio() const override;
    gfx::Bitmap grabScreen() override;
    gfx::Bitmap grabScreenArea(const QRect& area) override;
    bool compositingManagerRunning() const override;
    void waitForRepaint(const std::vector<WindowId>& leaving) override;
    void prepareScreenCopy() override;
    bool waitForComposedScreen(const QRect& keepClear) override;
    bool waitForScreenColour(const QRect& area, QRgb colour, int boundMs) override;
    WindowId outerWindow(WindowId window) override;
    std::optional<QMargins> frameMargins(WindowId window) override;
    bool framesKnownBeforeMap() const override;
    bool overlayKeepsFocus() const override;
    void keepAbove(WindowId window, WindowId other) override;
    void markAsOverlay(WindowId window) override;
    void preferFloating(WindowId window) override;
    void stackAbove(WindowId window, WindowId sibling) override;
    bool waitUntilShown(WindowId window, int ms) override;
    void sendQueuedRequests() override;
    std::optional<QRect> activeWindowArea(bool withFrame) override;
    ScreenLayout screenLayout() const override;
    QPoint cursorPos() const override;
    QPoint pointerDevicePixel(const QPointF& logical, unsigned long timestamp) const override;
    bool ctrlHeld() const override;
    QString desktopFolder() const override;
    QString appDataFolder() const override;
    bool openUrl(const QString& url) override;
    bool openFolder(const QString& path, std::function<void()> refused) override;
    bool deleteForGood(const QString& path) override;
    void setClipboardImage(const QImage& image) override;
    bool clipboardManagerRunning() const override;
    bool keepPictureOnClipboard(const QImage& image) override;
    bool keepTextOnClipboard(const QString& text) override;
    void keepClipboardAfterQuit() override;
    QImage clipboardImage() const override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override;
    bool startProgram(const QString& program) override;
    std::optional<WindowId> findWindowByClass(const QString& className) override;
    bool activateWindow(WindowId window) override;
    bool sendPaste() override;

    // The virtual desktop in device pixels of the root window.
    QRect virtualDesktopDevice() const;
    ScreenGrabber* grabber() { return grabber_.get(); }

private:
    // The copy begun at the start, when it covers `device` and is the first
    // copy asked for: one taken after a wait for the screen as it is now
    // (a cut at the release, a new capture) never comes from the start.
    std::optional<gfx::Bitmap> earlyCopyOf(const QRect& device);

    Display* display_ = nullptr;
    bool earlyCopyTaken_ = false;
    std::unique_ptr<ScreenGrabber> grabber_;
    std::unique_ptr<x11::ScreenProof> proof_;
    std::unique_ptr<x11::PointerTrail> trail_;
};

} // namespace platform
