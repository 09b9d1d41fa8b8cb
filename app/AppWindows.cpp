#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/Placement.h"
#include "capture/CaptureOverlay.h"
#include "capture/CaptureRules.h"
#include "capture/MaskSurface.h"
#include "capture/ModeCapture.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/ImageView.h"
#include "controls/WindowFrame.h"
#include "errors/ErrorWindow.h"
#include "options/OptionsWindow.h"
#include "options/UploadTargetChooser.h"
#include "platform/Platform.h"
#include "platform/ProgramEnd.h"
#include "platform/Taskbar.h"
#include "save/Export.h"
#include "save/SaveWindow.h"
#include "save/TlsLibraries.h"
#include "save/UploadChoice.h"
#include "view/EditPanel.h"
#include "view/ViewerPlacement.h"
#include "view/ViewerWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

AppWindows::AppWindows(InstallSettings install, bool overlayAtStart)
    : install_(std::move(install)) {
    // The overlay first: it is what the user started the program for, and
    // the other windows are made while the server puts it on the screen.
    overlay_ = std::make_unique<CaptureOverlay>(options_, overlayAtStart);
    main_ = std::make_unique<MainWindow>();
    // Over the overlay it is shown without taking the focus from it where
    // the overlay must keep it (see raiseMainAboveOverlay), and activated
    // where it is shown otherwise.
    if (platform::current().overlayKeepsFocus())
        main_->setAttribute(Qt::WA_ShowWithoutActivating);
    errors_ = std::make_unique<ErrorWindow>(install_);
    settings::setUploadTargetSource([host = upload::builtInTargetName(install_)] {
        settings::UploadTargetNames names{host, {}};
        for (const upload::UploadTarget& target : upload::findTargets())
            names.others << target.name;
        return names;
    });
    // Loads the settings file into the options.
    optionsWindow_ = std::make_unique<OptionsWindow>(options_);
    viewer_ = std::make_unique<ViewerWindow>(install_);
    SaveWindow::Sources sources;
    sources.picture = [this]() -> const gfx::Bitmap& { return viewer_->currentPicture(); };
    // What the user sees counts: an iconified error window is no reason to
    // switch the upload off without a word.
    sources.errorsShown = [this] { return seenByUser(errors_.get()); };
    export_ = std::make_unique<Export>(install_, options_);
    save_ = std::make_unique<SaveWindow>(install_, *export_, std::move(sources));
    connectWindows();
    attachToViewer();
    qApp->installEventFilter(this);
}

void AppWindows::attachToViewer() {
    // The compositor learns it from Qt (Wayland); on X11 Qt tells the window
    // manager only for dialogs, so the platform says it once a window is up.
    viewer_->winId();
    for (QWidget* window :
         {static_cast<QWidget*>(save_.get()), static_cast<QWidget*>(errors_.get())}) {
        window->winId();
        window->windowHandle()->setTransientParent(viewer_->windowHandle());
    }
}

namespace {

// Tab, Shift+Tab, Space and Enter: the keys that reach and press buttons.
bool movesAmongButtons(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier;
    case Qt::Key_Backtab:
        return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    default:
        return false;
    }
}

} // namespace

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
    // Shown, by whoever: the save and error windows belong to the viewer.
    // Qt clears what a window belongs to as it shows one that is no dialog,
    // so this is said after the show.
    if (event->type() == QEvent::Show && (watched == save_.get() || watched == errors_.get())) {
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        QTimer::singleShot(0, this, [this, window] {
            if (window && window->isVisible() && viewer_)
                platform::current().keepAbove(window->winId(), viewer_->winId());
        });
        return false;
    }
    if (event->type() == QEvent::KeyPress && overlay_ && overlay_->isVisible() &&
        main_->isVisible() && platform::current().overlayKeepsFocus()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == overlay_.get() &&
            movesAmongButtons(*static_cast<QKeyEvent*>(event))) {
            // The overlay keeps the focus above the main window (see
            // raiseMainAboveOverlay); a key that works the main window's
            // buttons takes the user there, and goes with them.
            platform::current().activateWindow(main_->winId());
            const std::unique_ptr<QKeyEvent> copy(static_cast<QKeyEvent*>(event)->clone());
            QCoreApplication::sendEvent(main_->focusWidget() ? main_->focusWidget() : main_.get(),
                                        copy.get());
            return true;
        }
    }
    // Every key press is offered to the focus widget as a shortcut override
    // first, also where a shortcut of the window then takes it (Esc closes
    // the options window too).
    if (event->type() != QEvent::ShortcutOverride || !overlay_ || !overlay_->isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !widget)
        return false;
    const QWidget* window = widget->window();
    if (window == main_.get() || window == optionsWindow_.get() || window == errors_.get())
        QTimer::singleShot(0, this, [this] {
            if (overlay_->isVisible())
                overlay_->close();
        });
    return false;
}

AppWindows::~AppWindows() {
    qApp->removeEventFilter(this);
    save_.reset();
    export_.reset();
    viewer_.reset();
    optionsWindow_.reset();
    errors_.reset();
    main_.reset();
    overlay_.reset();
}

void AppWindows::connectWindows() {
    // Every route is a slot: whatever fails on the way goes to the error box
    // here, not into Qt's signal delivery.
    using bildfang::guarded;
    const auto route = [this](void (AppWindows::*step)()) {
        return guarded([this, step] { (this->*step)(); });
    };
    connect(main_.get(), &MainWindow::newCaptureRequested, this, route(&AppWindows::startCapture));
    connect(main_.get(), &MainWindow::cancelCaptureRequested, this,
            route(&AppWindows::cancelCapture));
    connect(main_.get(), &MainWindow::optionsRequested, this, route(&AppWindows::showOptions));
    connect(main_.get(), &MainWindow::quitRequested, this, route(&AppWindows::quit));

    connect(overlay_.get(), &CaptureOverlay::dragStarted, this, [this] {
        main_->hide();
        optionsWindow_->hide();
    });
    connect(overlay_.get(), &CaptureOverlay::captureAbandoned, this,
            route(&AppWindows::bringBackMain));
    connect(overlay_.get(), &CaptureOverlay::snippetCut, this,
            guarded([this](const Snippet& snippet) { showSnippet(snippet); }));
    connect(overlay_.get(), &CaptureOverlay::quitRequested, this, route(&AppWindows::quit));

    connect(viewer_.get(), &ViewerWindow::newCaptureRequested, this,
            route(&AppWindows::startCapture));
    connect(viewer_.get(), &ViewerWindow::optionsRequested, this, route(&AppWindows::showOptions));
    connect(viewer_.get(), &ViewerWindow::saveAsRequested, save_.get(),
            guarded([this] { save_->openForSaveAs(); }));
    connect(viewer_.get(), &ViewerWindow::quitRequested, this, route(&AppWindows::quit));
    connect(viewer_.get(), &ViewerWindow::frameDiffers, this, route(&AppWindows::placeViewer));
    connect(optionsWindow_.get(), &OptionsWindow::snippetFontChosen, viewer_.get(),
            [this](const gfx::Font& font) { viewer_->snippetFont = font; });

    connect(save_.get(), &SaveWindow::newCaptureRequested, this, route(&AppWindows::startCapture));
    connect(save_.get(), &SaveWindow::folderMissing, errors_.get(),
            guarded([this](const QString& message) { errors_->showFolderMissing(message); }));
    connect(save_.get(), &SaveWindow::uploadLibrariesChecked, this,
            guarded([this](const QStringList& missing) { reportMissingLibraries(missing); }));

    connect(errors_.get(), &ErrorWindow::newFolderRequested, this,
            route(&AppWindows::chooseNewFolder));
}

void AppWindows::showMainWindow() {
    if (platform::current().overlayPerScreen()) {
        // A compositor keeps full-screen windows above every window but their
        // own dialogs: as one, the main window stays usable over the overlay.
        main_->winId();
        overlay_->winId();
        if (!main_->windowHandle()->transientParent())
            main_->windowHandle()->setTransientParent(overlay_->windowHandle());
    }
    main_->show();
    if (overlay_->isVisible())
        raiseMainAboveOverlay();
    else {
        main_->raise();
        main_->activateWindow();
    }
}

void AppWindows::raiseMainAboveOverlay() {
    raiseAboveOverlay(main_.get(), true);
    platform::Platform& p = platform::current();
    if (!p.overlayKeepsFocus()) {
        main_->activateWindow();
        return;
    }
    // The overlay keeps the focus: managers (xfwm4, IceWM) lift a full-screen
    // window above their panels only while it is active, and drop it beneath
    // them the moment another window is activated, even its own dialog. Held
    // as the overlay's dialog, the main window stays above it all the same.
    p.activateWindow(overlay_->winId());
    p.stackAbove(main_->winId(), overlay_->winId());
}

void AppWindows::raiseAboveOverlay(QWidget* window, bool heldAsDialog) {
    platform::Platform& p = platform::current();
    // Held like a dialog of the overlay: a manager that lifts the overlay
    // into its full-screen layer lifts the main window with it. Said right
    // after the show, before the manager reads the window's hints: i3 never
    // shows a window above a full-screen one that was not its dialog then.
    if (heldAsDialog)
        p.keepAbove(window->winId(), overlay_->winId());
    // A window manager maps and stacks the overlay on its own time; a window
    // raised before that would end up beneath it.
    p.waitUntilShown(overlay_->winId(), 1000);
    p.waitUntilShown(window->winId(), 1000);
    p.stackAbove(window->winId(), overlay_->winId());
}

void AppWindows::letGoOfOverlay() {
    platform::Platform& p = platform::current();
    p.keepAbove(main_->winId(), 0);
}

void AppWindows::bringBackMain() {
    main_->show();
    if (overlay_->isVisible())
        raiseMainAboveOverlay();
    else {
        letGoOfOverlay();
        // The overlay that had the focus is gone: the keys go on here.
        main_->activateWindow();
    }
}

void AppWindows::startCapture() {
    // A compositor puts a new window on the screen the user works on.
    QScreen* working =
        QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->screen() : nullptr;
    platform::Platform& p = platform::current();
    const bool stillCopy = overlay_->needsStillCopy();
    // Taken while they are shown: once hidden, a window is its own outer window.
    std::vector<platform::WindowId> leaving;
    if (stillCopy)
        for (const QWidget* window : std::initializer_list<const QWidget*>{
                 viewer_.get(), optionsWindow_.get(), save_.get(), main_.get()})
            if (window->isVisible())
                leaving.push_back(p.outerWindow(window->winId()));
    viewer_->hide();
    optionsWindow_->hide();
    save_->hide();
    if (stillCopy) {
        // The copy the overlay will show and cut from must not hold our own windows.
        main_->hide();
        try {
            overlay_->takeStillCopy(leaving);
        } catch (...) {
            // No copy, no overlay: the main window comes back for another
            // try, and the box says why. Reported here: this runs as a slot.
            showMainWindow();
            bildfang::showErrorBox(bildfang::describeCurrentException());
            return;
        }
    }
    if (p.overlayPerScreen()) {
        // Shown after the overlay, as the own dialog of the overlay's window
        // on the screen it will come up on, so that it is not put behind
        // that full-screen window.
        overlay_->showForCapture();
        main_->hide();
        main_->windowHandle()->setTransientParent(overlay_->windowOn(working)->windowHandle());
        main_->show();
    } else if (p.overlayKeepsFocus()) {
        // The overlay first, as at the start: mapped last, the main window is
        // put above it also by managers that do not restack a window on
        // request (fluxbox) or lift the overlay as it is activated.
        overlay_->showForCapture();
        main_->show();
    } else {
        main_->show();
        overlay_->showForCapture();
    }
    viewer_->hidePreview();
    raiseMainAboveOverlay();
    overlay_->wipe();
}

ModeArea AppWindows::captureByMode(const ModeRequest& request) {
    platform::Platform& p = platform::current();
    // Taken while they are shown: once hidden, a window is its own outer window.
    std::vector<platform::WindowId> leaving;
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             viewer_.get(), optionsWindow_.get(), save_.get(), main_.get(), overlay_.get()})
        if (window->isVisible())
            leaving.push_back(p.outerWindow(window->winId()));
    viewer_->hide();
    optionsWindow_->hide();
    save_->hide();
    main_->hide();
    if (overlay_->isVisible()) {
        overlay_->hide();
        letGoOfOverlay();
    }
    if (!leaving.empty()) {
        p.waitForRepaint(leaving);
        if (p.compositingManagerRunning())
            p.waitForComposedScreen(QRect());
    }
    const ModeCapture taken = ::captureByMode(request);
    if (taken.problem != ModeArea::Problem::None) {
        bringBackMain();
        return {taken.area, taken.problem};
    }
    overlay_->passOn(taken.picture);
    return {taken.area, ModeArea::Problem::None};
}

void AppWindows::cancelCapture() {
    overlay_->hide();
    letGoOfOverlay();
}

void AppWindows::showOptions() {
    // Stays on top for the rest of the run; not modal, the main window stays usable.
    if (!(optionsWindow_->windowFlags() & Qt::WindowStaysOnTopHint))
        optionsWindow_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Back from the taskbar before it is placed: an iconified window's frame
    // is not the one it comes back with.
    if (optionsWindow_->isMinimized())
        optionsWindow_->setWindowState(optionsWindow_->windowState() & ~Qt::WindowMinimized);
    // Placed before it is shown, by its frame, so it appears where it belongs.
    const QSize outer = optionsWindow_->size() + frameExtra(optionsWindow_.get());
    const QPoint place = optionsWindowPlace(platform::current().primaryScreenGeometry(),
                                            outerRect(main_.get()), outer.width());
    moveFrameTo(optionsWindow_.get(),
                keptInside(QRect(place, outer), platform::primaryAvailableArea()).topLeft());
    showToUser(optionsWindow_.get());
    // Above the overlay, which is above everything else: the main window
    // just clicked takes the overlay it is held above with it. Stacked
    // only, not held as the overlay's dialog: minimised, a dialog takes the
    // overlay and the main window to the taskbar with it (openbox).
    if (overlay_->isVisible())
        raiseAboveOverlay(optionsWindow_.get(), false);
}

void AppWindows::quit() {
    platform::endProgram();
}

void AppWindows::showSnippet(const Snippet& snippet) {
    letGoOfOverlay();
    save_->forgetWrittenFiles();
    viewer_->prepareSnippetView(snippet.cut.image().size());
    shownSnippet_ =
        snippet.logicalSize; // logical pixels, like the screen sizes it is compared with
    shownDesktop_ = snippet.desktop;
    // Sized and placed before it is shown: shown first, it would appear at
    // its last place and then jump. Tiled, it would not have the size and
    // place the snippet gives it.
    platform::current().preferFloating(viewer_->winId());
    placeViewer();
    viewer_->show();
    viewer_->centreSnippet();
    viewer_->setSnippet(snippet.cut, snippet.shown);
}

void AppWindows::placeViewer() {
    platform::Platform& p = platform::current();
    ViewerInputs in;
    in.snippet = shownSnippet_;
    in.desktop = shownDesktop_;
    in.primary = p.primaryScreenGeometry();
    in.taskbar = platform::taskbarHeight();
    in.chrome = viewer_->chrome();
    in.minimumOuter = viewer_->minimumOuterSize();
    viewer_->setOuterGeometry(keptInside(viewerOuterRect(in), p.availableDesktop()));
}

void AppWindows::reportMissingLibraries(const QStringList& missing) {
    errors_->report(upload::missingLibraryLines(missing),
                    missing.isEmpty() ? QString() : upload::missingLibrariesHeadline());
}

void AppWindows::chooseNewFolder() {
    showToUser(save_.get());
    // Opening the chooser reads the folders again, so vanished ones are gone.
    save_->openFolderChooser();
}
