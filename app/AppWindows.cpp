#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/Placement.h"
#include "capture/CaptureOverlay.h"
#include "capture/CaptureRules.h"
#include "capture/MaskSurface.h"
#include "controls/FlatButton.h"
#include "controls/ImageView.h"
#include "controls/WindowFrame.h"
#include "errors/ErrorWindow.h"
#include "platform/Platform.h"
#include "platform/ProgramEnd.h"
#include "platform/Taskbar.h"
#include "save/SaveWindow.h"
#include "save/TlsLibraries.h"
#include "settings/OptionsWindow.h"
#include "view/EditPanel.h"
#include "view/ViewerWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

AppWindows::AppWindows(InstallSettings install) : install_(std::move(install)) {
    main_ = std::make_unique<MainWindow>();
    errors_ = std::make_unique<ErrorWindow>(install_);
    options_ = std::make_unique<OptionsWindow>();
    const settings::OptionSource options = [this] { return options_->optionState(); };
    overlay_ = std::make_unique<CaptureOverlay>(options);
    viewer_ = std::make_unique<ViewerWindow>(install_);
    SaveWindow::Sources sources;
    sources.options = options;
    sources.picture = [this]() -> const gfx::Bitmap& { return viewer_->currentPicture(); };
    // What the user sees counts: an iconified error window is no reason to
    // switch the upload off without a word.
    sources.errorsShown = [this] { return seenByUser(errors_.get()); };
    save_ = std::make_unique<SaveWindow>(install_, std::move(sources));
    connectWindows();
}

AppWindows::~AppWindows() {
    save_.reset();
    viewer_.reset();
    overlay_.reset();
    options_.reset();
    errors_.reset();
    main_.reset();
}

void AppWindows::connectWindows() {
    connect(main_.get(), &MainWindow::newCaptureRequested, this, &AppWindows::startCapture);
    connect(main_.get(), &MainWindow::cancelCaptureRequested, this, &AppWindows::cancelCapture);
    connect(main_.get(), &MainWindow::optionsRequested, this, &AppWindows::showOptions);
    connect(main_.get(), &MainWindow::quitRequested, this, &AppWindows::quit);

    connect(overlay_.get(), &CaptureOverlay::dragStarted, this, [this] {
        main_->hide();
        options_->hide();
    });
    connect(overlay_.get(), &CaptureOverlay::captureAbandoned, main_.get(), &QWidget::show);
    connect(overlay_.get(), &CaptureOverlay::snippetCut, this, &AppWindows::showSnippet);
    connect(overlay_.get(), &CaptureOverlay::quitRequested, this, &AppWindows::quit);

    connect(viewer_.get(), &ViewerWindow::newCaptureRequested, this, &AppWindows::startCapture);
    connect(viewer_.get(), &ViewerWindow::optionsRequested, this, &AppWindows::showOptions);
    connect(viewer_.get(), &ViewerWindow::saveAsRequested, save_.get(), &SaveWindow::openForSaveAs);
    connect(viewer_.get(), &ViewerWindow::quitRequested, this, &AppWindows::quit);
    connect(options_.get(), &OptionsWindow::snippetFontChosen, viewer_.get(),
            [this](const gfx::Font& font) { viewer_->snippetFont = font; });

    connect(save_.get(), &SaveWindow::newCaptureRequested, this, &AppWindows::startCapture);
    connect(save_.get(), &SaveWindow::folderMissing, errors_.get(),
            &ErrorWindow::showFolderMissing);
    connect(save_.get(), &SaveWindow::uploadLibrariesChecked, this,
            &AppWindows::reportMissingLibraries);

    connect(errors_.get(), &ErrorWindow::newFolderRequested, this, &AppWindows::chooseNewFolder);
}

void AppWindows::showMainWindow() {
    if (platform::current().overlayPerScreen() && !main_->windowHandle()) {
        // A compositor keeps full-screen windows above every window but their
        // own dialogs: as one, the main window stays usable over the overlay.
        main_->winId();
        overlay_->winId();
        main_->windowHandle()->setTransientParent(overlay_->windowHandle());
    }
    main_->show();
    main_->raise();
    main_->activateWindow();
}

void AppWindows::startCapture() {
    // A compositor puts a new window on the screen the user works on.
    QScreen* working =
        QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->screen() : nullptr;
    viewer_->hide();
    options_->hide();
    save_->hide();
    if (overlay_->needsStillCopy()) {
        // The copy the overlay will show and cut from must not hold our own windows.
        main_->hide();
        try {
            overlay_->takeStillCopy();
        } catch (...) {
            // No copy, no overlay: the main window comes back for another try.
            showMainWindow();
            throw;
        }
    }
    if (platform::current().overlayPerScreen()) {
        // Shown after the overlay, as the own dialog of the overlay's window
        // on the screen it will come up on, so that it is not put behind
        // that full-screen window.
        overlay_->showForCapture();
        main_->hide();
        main_->windowHandle()->setTransientParent(overlay_->windowOn(working)->windowHandle());
        main_->show();
    } else {
        main_->show();
        overlay_->showForCapture();
    }
    viewer_->previewView->hide();
    main_->raise();
    overlay_->surface->wipe();
}

void AppWindows::cancelCapture() {
    overlay_->hide();
}

void AppWindows::showOptions() {
    // Stays on top for the rest of the run; not modal, the main window stays usable.
    if (!(options_->windowFlags() & Qt::WindowStaysOnTopHint))
        options_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    options_->show();
    options_->raise();
    // Placed once shown: its outer width counts, and the frame is known only then.
    const QSize screen = platform::current().primaryScreenSize();
    moveFrameTo(options_.get(), optionsWindowPlace(screen, main_->frameGeometry(),
                                                   options_->frameGeometry().width()));
}

void AppWindows::quit() {
    platform::endProgram();
}

void AppWindows::showSnippet(const Snippet& snippet) {
    const platform::Platform& p = platform::current();
    viewer_->show();
    viewer_->snippetView->setPictureSize(snippet.cut.image().size());

    ViewerInputs in;
    in.snippet = snippet.logicalSize; // logical pixels, like the screen sizes it is compared with
    in.desktop = snippet.desktopSize;
    in.primary = p.primaryScreenSize();
    in.taskbar = platform::taskbarHeight();
    in.chrome = viewer_->chrome();
    in.minimumOuter = viewer_->minimumOuterSize();
    viewer_->setOuterGeometry(viewerOuterRect(in));
    viewer_->centreSnippet();
    viewer_->setSnippet(snippet.cut, snippet.shown);
}

void AppWindows::reportMissingLibraries(const QStringList& missing) {
    errors_->report(upload::missingLibraryLines(missing),
                    missing.isEmpty() ? QString() : upload::missingLibrariesHeadline());
}

void AppWindows::chooseNewFolder() {
    showToUser(save_.get());
    // Opening the chooser reads the folders again, so vanished ones are gone.
    save_->chooseFolderButton->click();
}
