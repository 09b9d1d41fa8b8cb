#pragma once
#include "platform/QtScreens.h"
#include "platform/wayland/LayoutPicture.h"

#include <QMetaObject>

#include <memory>

namespace platform {

class WaitNoticeWindow;

// Whether our picture is offered to the clipboard again when one of our
// windows next gets the keyboard focus: unless another program's copy has
// taken its place, or it is still ours and was offered with the focus.
bool offerAgain(bool hadFocusWhenSet, bool stillOurs, bool otherProgramsCopy);

// The desktop of a Wayland session: geometry, clipboard and windows through
// Qt's wayland plugin, the screen's pixels through the compositor's
// screencopy protocol where it offers one, else the desktop portal. What
// the compositor keeps to itself (other programs' windows, keys sent to
// them) answers "not available".
class WaylandPlatform : public QtScreens {
public:
    WaylandPlatform();
    ~WaylandPlatform() override;

    // Pixels of the last screen copy per logical pixel; before the first copy,
    // the highest scale among the screens, at which portals draw.
    double devicePixelRatio() const override;
    // Throws bildfang::Error, in German, when neither road gives a picture.
    gfx::Bitmap grabScreen() override;
    bool compositingManagerRunning() const override;
    void waitForRepaint(const std::vector<WindowId>& leaving) override;
    QPoint cursorPos() const override;
    bool ctrlHeld() const override;
    QString desktopFolder() const override;
    QString appDataFolder() const override;
    bool openUrl(const QString& url) override;
    bool openFolder(const QString& path, std::function<void()> refused) override;
    bool deleteForGood(const QString& path) override;
    void setClipboardImage(const QImage& image) override;
    bool keepPictureOnClipboard(const QImage& image) override;
    bool keepTextOnClipboard(const QString& text) override;
    QImage clipboardImage() const override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override;
    bool startProgram(const QString& program) override;
    std::optional<WindowId> findWindowByClass(const QString& className) override;
    bool activateWindow(WindowId window) override;
    bool sendPaste() override;
    bool pastesIntoOtherWindows() const override { return false; }
    bool openPictureWith(const QString& program, const QImage& picture) override;
    bool overlayPerScreen() const override { return true; }
    void keepClipboardAfterQuit() override;
    // The overlay is the frozen kind here: nothing waits for a compositor.
    void prepareScreenCopy() override {}
    bool waitForComposedScreen(const QRect&) override { return true; }
    WindowId outerWindow(WindowId window) override { return window; }
    // Window positions are the compositor's: nothing to know or ask beforehand.
    std::optional<QMargins> frameMargins(WindowId) override { return std::nullopt; }
    void keepAbove(WindowId, WindowId) override {}
    void stackAbove(WindowId, WindowId) override {}
    void markAsOverlay(WindowId) override {}
    bool waitUntilShown(WindowId, int) override { return true; }
    QPoint pointerDevicePixel(const QPointF& logical, unsigned long timestamp) const override;

private:
    static constexpr int kScreencopyTimeoutMs = 5000;
    LayoutPicture copyScreen();
    void offerAgainOnFocus(const QImage& image);

    double copyScale_ = 0;          // 0 until the first copy
    bool screencopyOffered_ = true; // until the compositor says otherwise
    std::unique_ptr<WaitNoticeWindow> notice_;
    QMetaObject::Connection focusRetry_;
};

} // namespace platform
