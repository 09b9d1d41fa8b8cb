#pragma once
// The owner of the program's six windows: creates them at start in a fixed
// order, hands each what it needs and routes what one asks of another. No
// window knows another; only this class knows them all.
#include "capture/CaptureModes.h"
#include "settings/InstallSettings.h"
#include "settings/Options.h"

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

#include <memory>

class MainWindow;
class ErrorWindow;
class OptionsWindow;
class CaptureOverlay;
class ViewerWindow;
class SaveWindow;
class Export;
struct Snippet;

class AppWindows : public QObject {
    Q_OBJECT
public:
    // Creates the windows, the overlay first; it shows itself as it is made.
    // `overlayAtStart` false: nothing comes up yet, for a start that
    // captures without the overlay.
    explicit AppWindows(InstallSettings install, bool overlayAtStart = true);
    // Reverse order: later windows may refer to earlier ones while they go.
    ~AppWindows() override;
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    // Shows the main window above the overlay, as the message loop does at start.
    void showMainWindow();

    // "Neu": the other windows go, the overlay comes up wiped. When the
    // screen cannot be copied the error box says why and the main window
    // comes back.
    void startCapture();
    void cancelCapture();
    // A capture without the overlay (whole desktop, a screen, the active
    // window, a rectangle): our windows go out of the way, the picture goes
    // to the clipboard and the viewer as a cut does. The area, and what stood
    // in the way if anything; throws bildfang::Error when the screen cannot
    // be copied.
    ModeArea captureByMode(const ModeRequest& request);
    void showOptions();
    void quit();
    // Before an upload: the error window lists the missing TLS library files,
    // and shows itself when there are any.
    void reportMissingLibraries(const QStringList& missing);

    // Esc during a capture cancels it in whichever of our windows has the
    // keyboard focus: at start that is the main window, not the overlay.
    bool eventFilter(QObject* watched, QEvent* event) override;

    MainWindow* mainWindow() const { return main_.get(); }
    ErrorWindow* errorWindow() const { return errors_.get(); }
    OptionsWindow* optionsWindow() const { return optionsWindow_.get(); }
    // The options of the run: the options window edits them, the capture and
    // the save read them. Tests change them here.
    settings::Options& options() { return options_; }
    CaptureOverlay* captureOverlay() const { return overlay_.get(); }
    ViewerWindow* viewerWindow() const { return viewer_.get(); }
    SaveWindow* saveWindow() const { return save_.get(); }
    // The windows hold on to this; tests change it in place.
    InstallSettings& installSettings() { return install_; }

private:
    void connectWindows();
    // The save and error windows belong to the viewer: no taskbar entry of their own.
    void attachToViewer();
    // While the overlay is up the main window stays above it, within reach.
    void raiseMainAboveOverlay();
    // `heldAsDialog`: also kept above it as its dialog while it is up.
    void raiseAboveOverlay(QWidget* window, bool heldAsDialog);
    // The capture is over: the main window no longer stays with the overlay.
    void letGoOfOverlay();
    // The main window back after the overlay was put away, or a drag gave nothing.
    void bringBackMain();
    void showSnippet(const Snippet& snippet);
    // Sizes and places the viewer for the snippet shown last, by the frame
    // its window manager gives it.
    void placeViewer();
    void chooseNewFolder();

    InstallSettings install_;
    QSize shownSnippet_;
    QRect shownDesktop_;
    // Made before the windows, which hold on to it, and gone after them.
    settings::Options options_;
    std::unique_ptr<CaptureOverlay> overlay_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<ErrorWindow> errors_;
    std::unique_ptr<OptionsWindow> optionsWindow_;
    std::unique_ptr<ViewerWindow> viewer_;
    std::unique_ptr<Export> export_;
    std::unique_ptr<SaveWindow> save_;
};
