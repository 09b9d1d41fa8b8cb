#pragma once
// The desktop as tests want it: screens, taskbar and screen picture are set
// by the test; clipboard, shell and window calls are recorded.
#include "platform/Platform.h"

#include <QVector>
#include <functional>
#include <map>

namespace platform {

class FakePlatform : public Platform {
public:
    FakePlatform();

    // Screens in logical pixels; the first one is the primary. The virtual
    // desktop is their union, the available geometry the whole primary.
    void setScreens(const QVector<QRect>& screens);
    // A reserved strip on the primary screen, in its own coordinates.
    void setAvailableGeometry(const QRect& available) { available_ = available; }
    void setDevicePixelRatio(double ratio) { ratio_ = ratio; }
    // The picture grabScreen returns; without one it makes a pattern whose
    // pixel at device (x, y) is rgb(x mod 256, y mod 256, (x div 256 + y div 256) mod 256).
    void setScreenImage(const gfx::Bitmap& image) { screenImage_ = image; }
    static gfx::ColorValue patternAt(int x, int y);

    QSize primaryScreenSize() const override { return screens_.front().size(); }
    QRect primaryScreenGeometry() const override { return screens_.front(); }
    QRect primaryAvailableGeometry() const override { return available_; }
    QRect availableDesktop() const override;
    QRect virtualDesktop() const override;
    double devicePixelRatio() const override { return ratio_; }
    gfx::Bitmap grabScreen() override;
    bool compositingManagerRunning() const override { return compositing; }
    void waitForRepaint(const std::vector<WindowId>& leaving) override {
        ++repaintWaits;
        lastLeaving = leaving;
    }
    void prepareScreenCopy() override { ++preparedCopies; }
    bool waitForComposedScreen(const QRect& keepClear) override;
    bool waitForScreenColour(const QRect& area, QRgb, int) override {
        colourWaits << area;
        return true;
    }
    WindowId outerWindow(WindowId window) override { return window; }
    std::optional<QMargins> frameMargins(WindowId) override { return frame; }
    bool framesKnownBeforeMap() const override { return frame.has_value(); }
    void keepAbove(WindowId window, WindowId other) override { keptAbove[window] = other; }
    void markAsOverlay(WindowId window) override { overlays << window; }
    void stackAbove(WindowId window, WindowId sibling) override {
        stackedAbove << std::pair{window, sibling};
    }
    bool waitUntilShown(WindowId, int) override { return true; }
    QPoint cursorPos() const override { return cursor; }
    QPoint pointerDevicePixel(const QPointF& logical, unsigned long) const override;
    bool ctrlHeld() const override { return ctrl; }
    QString desktopFolder() const override { return desktop; }
    QString picturesFolder() const override { return pictures; }
    QString homeFolder() const override { return home; }
    QString appDataFolder() const override { return appData; }
    bool openUrl(const QString& url) override;
    bool openFolder(const QString& path, std::function<void()> refused) override;
    bool deleteForGood(const QString& path) override;
    void setClipboardImage(const QImage& image) override;
    QImage clipboardImage() const override { return clipboardImage_; }
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override { return clipboardText_; }
    bool startProgram(const QString& program) override;
    bool programInstalled(const QString& program) const override {
        return !missingPrograms.contains(program);
    }
    std::optional<WindowId> findWindowByClass(const QString& className) override;
    bool activateWindow(WindowId window) override;
    bool sendPaste() override;

    // Settable state.
    bool compositing = true;
    QPoint cursor;
    bool ctrl = false;
    QString desktop;
    QString pictures;
    QString home;
    QString appData;
    bool clipboardFails = false;         // the clipboard refuses every write
    bool openFails = false;              // no browser or file manager answers
    bool openRefusedLater = false;       // a folder's opener starts, then finds no file manager
    bool startFails = false;             // an installed program does not start
    bool activateFails = false;          // windows do not get the focus
    QStringList missingPrograms;         // not on the search path
    std::map<QString, WindowId> windows; // class name -> window
    std::function<void()> onGrab;        // runs at each screen copy
    // The window manager's frame, logical: by default the one Qt's offscreen
    // platform, which the tests run on, puts around every framed window.
    std::optional<QMargins> frame = QMargins(2, 2, 2, 2);
    bool screenCatchesUp = true; // the compositor shows changes in time

    // Recorded calls.
    QStringList openedUrls;
    QStringList openedFolders;
    QStringList deletedPaths;
    QStringList startedPrograms;
    QVector<WindowId> activated;
    int pastes = 0;
    int grabs = 0;
    int repaintWaits = 0;
    std::vector<WindowId> lastLeaving; // what the last wait was told was leaving
    int preparedCopies = 0;
    QVector<QRect> composedWaits; // the area each wait kept clear
    QVector<QRect> colourWaits;   // the areas waited for to show a colour
    QVector<WindowId> overlays;
    QVector<std::pair<WindowId, WindowId>> stackedAbove; // (window, sibling)
    std::map<WindowId, WindowId> keptAbove;              // the last keepAbove per window
    int clipboardWrites = 0;

private:
    QVector<QRect> screens_;
    QRect available_;
    double ratio_ = 1.0;
    gfx::Bitmap screenImage_;
    QImage clipboardImage_;
    QString clipboardText_;
};

// Installs a fresh fake as the current platform and returns it.
FakePlatform& installFake();

} // namespace platform
