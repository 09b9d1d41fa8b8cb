#pragma once
// The capture overlay: covers the whole virtual desktop; the user drags a
// rectangle with the left button, and at the release the rectangle is cut out
// of a screen copy and handed on as a snippet.
#include "controls/ImageView.h"
#include "gfx/Bitmap.h"
#include "platform/Platform.h"
#include "settings/Options.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class MaskSurface;
class QScreen;
class ScreenPane;
namespace controls {
class FlatButton;
}

// What a cut gives: the snippet as cut, the picture the viewer shows (with its
// time stamp, when one is on), and the selection in logical pixels.
struct Snippet {
    gfx::Bitmap cut;
    gfx::Bitmap shown;
    QSize logicalSize;
    QRect desktop; // the virtual desktop the overlay covered, logical
};

class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    // `showAtStart` false: made without coming up, for a start that captures
    // without the overlay.
    explicit CaptureOverlay(const settings::Options& options, bool showAtStart = true);
    ~CaptureOverlay() override;

    // The screen copy the last cut was made from: with a compositing manager
    // the selection read at the release, without one the whole desktop.
    gfx::Bitmap screenCopy;
    gfx::Bitmap snippet; // the last cut, without time stamp
    QPoint dragStart;    // screen positions, device pixels
    QPoint dragEnd;

    // Without a compositing manager the overlay shows a copy taken just before
    // it comes up, and cuts from that copy; it must be taken with the other
    // windows out of the way.
    bool needsStillCopy() const;
    // `leaving`: the outer windows of ours just hidden, which must first
    // leave the screen. At the start none of ours has been shown, so the copy
    // is taken at once.
    void takeStillCopy(std::optional<std::vector<platform::WindowId>> leaving);
    // Brings the overlay up wiped, with its "Ende" button.
    void showForCapture();
    // Paints the white sheet over everything: no selection.
    void wipe();
    // The overlay's window on `screen`: this one, or the screen's own pane
    // where every screen has a window of its own.
    QWidget* windowOn(const QScreen* screen);

    // A picture taken without a drag goes where a cut goes: time stamp,
    // clipboard, viewer. `picture` is in device pixels.
    void passOn(const gfx::Bitmap& picture);

    void onPress(const MouseArgs& args);
    void onMove(const MouseArgs& args);
    void onRelease(const MouseArgs& args);

signals:
    // A press began a drag: the other windows go out of the way.
    void dragStarted();
    // A release that cut nothing, or the overlay put away: the main window comes back.
    void captureAbandoned();
    // Emitted before the snippet reaches the clipboard.
    void snippetCut(const Snippet& snippet);
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void coverDesktop();
    void coverEachScreen();
    // The part of the last screen copy under `area` (logical), at its scale.
    QImage copyUnder(const QRect& area) const;
    // Device pixels of the desktop to logical ones, covering every device pixel.
    QRect toLogical(const QRect& deviceRect) const;
    // `selection` in device pixels of the screen.
    void cut(const QRect& selection);
    // The tail of every cut: time stamp, clipboard, the snippet handed on.
    void handOn(const gfx::Bitmap& picture, const QSize& logical);
    // A cut that could not be made: the overlay is gone, the main window comes back.
    void giveUpCut();
    // Draws the time stamp, when it is on, into `picture`.
    void stampTime(gfx::Bitmap& picture, const settings::OptionState& options);
    // A desktop rectangle (logical) on the surface that covers the whole desktop.
    QRect toSurface(const QRect& screenRect) const;
    QRect desktopDevice() const;

    const settings::Options& options_;
    QRect desktop_; // virtual desktop, logical
    // What this window covers: the whole desktop, or the primary screen where
    // every other screen has a pane of its own.
    QRect area_;
    std::vector<std::unique_ptr<ScreenPane>> panes_;
    bool dragging_ = false; // a press with the left button alone began this drag
    MaskSurface* surface_;
    controls::FlatButton* endButton_;
};
