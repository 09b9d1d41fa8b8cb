/*
 * Runs the viewer window around one snippet. A new picture enters through setSnippet, which fills
 * the view and the editState that the edit and tone panels also work on; currentPicture then
 * decides what the clipboard and the paint program receive. Menu commands either act here or only
 * emit a signal for the owner to answer. Every resize passes through centreSnippet, which computes
 * the scroll layout, and placePictures, which moves the views by it. Placement relies on an
 * assumed window frame, which is compared with the real one after the window is shown.
 */
#include "view/ViewerWindow.h"

#include "base/Version.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatSlider.h"
#include "controls/ImageView.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"
#include "controls/WindowFrame.h"
#include "platform/Platform.h"
#include "platform/ProgramEnd.h"
#include "view/EditPanel.h"
#include "view/MenuKeys.h"
#include "view/TonePanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

using controls::FlatButton;

namespace {

// The action is a child of owner and is deleted with it. An empty shortcut leaves the action
// without a key, as for the two entries of the file menu.
QAction* command(QWidget* owner, const QString& caption, const QKeySequence& shortcut,
                 std::function<void()> handler) {
    auto* action = new QAction(caption, owner);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Whichever way the command comes (menu, shortcut, code), a failure goes to the error box.
    QObject::connect(action, &QAction::triggered, owner,
                     [handler = std::move(handler)] { bildfang::runGuarded(handler); });
    return action;
}

QString quoted(const QString& name) {
    return QStringLiteral("„") + name + QStringLiteral("“");
}

} // namespace

// install is kept by reference, so the caller's settings must outlive the window. The order
// matters: widgets first, then the panels that point to them, then the menu, and resetState last
// because it calls into both panels.
ViewerWindow::ViewerWindow(const InstallSettings& install) : install_(install) {
    setWindowTitle(QStringLiteral("Bildfang"));
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, gfx::toQColor(gfx::clBtnFace));
    setPalette(pal);

    clientArea_ = new QWidget(this);
    clientArea_->setAutoFillBackground(true);
    setCentralWidget(clientArea_);

    snippetView_ = new ImageView(clientArea_);
    snippetView_->setGeometry(0, 0, 105, 105);
    previewView_ = new ImageView(clientArea_);
    previewView_->setGeometry(0, 0, 105, 105);
    previewView_->hide();
    // Both views need the connection, since the preview lies exactly over the snippet while it
    // shows and takes the double click itself.
    for (ImageView* view : {snippetView_, previewView_})
        connect(view, &ImageView::doubleClicked, this,
                bildfang::guarded([this] { onDoubleClick(); }));
    horizontalBar_ = new QScrollBar(Qt::Horizontal, clientArea_);
    verticalBar_ = new QScrollBar(Qt::Vertical, clientArea_);
    for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
        bar->hide();
        // One handler serves both bars: placePictures reads the two values afresh, whichever of
        // them changed.
        connect(bar, &QScrollBar::valueChanged, this, [this] { placePictures(); });
    }

    const gfx::Font aboutFont = gfx::arial(11);
    noticeButton_ = controls::newFlatButton(clientArea_, {8, 1, 145, 23}, install.aboutLine,
                                            aboutFont, gfx::clWhite, gfx::clWhite);
    versionButton_ =
        controls::newFlatButton(clientArea_, {8, 23, 145, 23},
                                QStringLiteral("Version ") + QLatin1String(bildfang::kVersion),
                                aboutFont, gfx::clWhite, gfx::clWhite);
    downloadButton_ =
        controls::newFlatButton(clientArea_, {8, 45, 145, 23}, QStringLiteral("Download"),
                                aboutFont, gfx::clWhite, gfx::clWhite);
    socialButton_ =
        controls::newFlatButton(clientArea_, {8, 67, 145, 23}, QStringLiteral("Facebook"),
                                aboutFont, gfx::clWhite, gfx::clWhite);
    for (FlatButton* button : {noticeButton_, versionButton_, downloadButton_, socialButton_})
        button->hide();
    connect(downloadButton_, &FlatButton::clicked, this,
            bildfang::guarded([this] { openAddress(install_.downloadAddress); }));
    connect(socialButton_, &FlatButton::clicked, this,
            bildfang::guarded([this] { openAddress(install_.socialAddress); }));

    editFrame_ = new controls::RingPanel(clientArea_);
    editFrame_->hide();
    // The panels reach the window only through these pointers and the callback, so each pointer
    // must be set before the panels are made. Both get the same editState, which is how a change
    // in one is seen by the other.
    ViewerParts parts;
    parts.window = this;
    parts.clientArea = clientArea_;
    parts.snippetView = snippetView_;
    parts.previewView = previewView_;
    parts.editFrame = editFrame_;
    parts.state = &editState;
    parts.allowResizing = [this](bool on) { setSizeable(on); };
    editPanel_ = new EditPanel(parts);
    tonePanel_ = new TonePanel(parts);
    // The tone slider belongs to the other panel, so restoring the original picture resets it
    // through this connection.
    connect(editPanel_, &EditPanel::restored, tonePanel_, &TonePanel::resetSlider);

    aboutTimer_ = new QTimer(this);
    // The timer repeats by default; hideAbout stops it, which makes it fire once per showing. The
    // copy confirmation below works the same way.
    aboutTimer_->setInterval(2000);
    connect(aboutTimer_, &QTimer::timeout, this, [this] { hideAbout(); });
    copyConfirmationTimer_ = new QTimer(this);
    copyConfirmationTimer_->setInterval(1000);
    connect(copyConfirmationTimer_, &QTimer::timeout, this, [this] { hideCopyConfirmation(); });

    buildMenu();
    // Has to follow buildMenu, which sets the menu and action pointers; before that they are
    // uninitialised.
    controls::nameObjects({{clientArea_, "clientArea"},
                           {snippetView_, "snippetView"},
                           {previewView_, "previewView"},
                           {horizontalBar_, "horizontalBar"},
                           {verticalBar_, "verticalBar"},
                           {noticeButton_, "noticeButton"},
                           {versionButton_, "versionButton"},
                           {downloadButton_, "downloadButton"},
                           {socialButton_, "socialButton"},
                           {editFrame_, "editFrame"},
                           {editPanel_, "editPanel"},
                           {tonePanel_, "tonePanel"},
                           {aboutTimer_, "aboutTimer"},
                           {copyConfirmationTimer_, "copyConfirmationTimer"},
                           {fileMenu_, "fileMenu"},
                           {saveAsAction_, "saveAsAction"},
                           {fileQuitAction_, "fileQuitAction"},
                           {editAction_, "editAction"},
                           {copyAction_, "copyAction"},
                           {newCaptureAction_, "newCaptureAction"},
                           {exportAction_, "exportAction"},
                           {optionsAction_, "optionsAction"},
                           {quitAction_, "quitAction"},
                           {aboutAction_, "aboutAction"},
                           {undoAction_, "undoAction"},
                           {redoAction_, "redoAction"}});
    setGeometry(87, 150, 1036, 309);
    applyMinimumSize();
    resetState();
}

// Commands that belong to the window or its panels run directly; saving, options and quitting are
// only announced by signals. The lambdas use editPanel_ when triggered, not while the menu is
// built.
void ViewerWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    // "&Datei" only opens its submenu; Ctrl+D has no command to run.
    fileMenu_ = bar->addMenu(QStringLiteral("&Datei"));
    saveAsAction_ =
        command(this, QStringLiteral("Speichern unter"), {}, [this] { emit saveAsRequested(); });
    // Asks for the same thing as quitAction_ and closeEvent: all three emit quitRequested and
    // leave the ending of the program to the receiver.
    fileQuitAction_ =
        command(this, QStringLiteral("Beenden"), {}, [this] { emit quitRequested(); });
    fileMenu_->addAction(saveAsAction_);
    fileMenu_->addAction(fileQuitAction_);

    editAction_ =
        command(this, QStringLiteral("&Bearbeiten"), QKeySequence(QStringLiteral("Ctrl+B")),
                [this] { editPanel_->openPanel(); });
    copyAction_ = command(this, QStringLiteral("&Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")),
                          [this] { copyPicture(); });
    newCaptureAction_ =
        command(this, QStringLiteral("&Neu ausschneiden"), QKeySequence(QStringLiteral("Ctrl+N")),
                [this] { startNewCapture(); });
    exportAction_ = command(this, QStringLiteral("Exportieren (Paint)"),
                            QKeySequence(QStringLiteral("Ctrl+E")), [this] { exportToPaint(); });
    optionsAction_ =
        command(this, QStringLiteral("&Optionen"), QKeySequence(QStringLiteral("Ctrl+O")),
                [this] { emit optionsRequested(); });
    quitAction_ = command(this, QStringLiteral("&Beenden"), QKeySequence(QStringLiteral("Ctrl+X")),
                          [this] { emit quitRequested(); });
    aboutAction_ = command(this, QStringLiteral("Info ©"), {}, [this] { showAbout(); });
    // Not in the menu: the edit panel's arrow buttons, by the desktop's usual keys.
    undoAction_ =
        command(this, QStringLiteral("Rückgängig"), QKeySequence(QStringLiteral("Ctrl+Z")),
                [this] { editPanel_->stepBackByKey(); });
    redoAction_ =
        command(this, QStringLiteral("Wiederholen"), QKeySequence(QStringLiteral("Ctrl+Y")),
                [this] { editPanel_->stepForwardByKey(); });
    // setShortcuts replaces the whole list, so Ctrl+Y, already set by command, has to be named
    // again beside the second key.
    redoAction_->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    // A shortcut works only for an action that some widget holds. These two are in no menu, so the
    // window itself has to hold them.
    addAction(undoAction_);
    addAction(redoAction_);
    for (QAction* item : {editAction_, copyAction_, newCaptureAction_, exportAction_,
                          optionsAction_, quitAction_, aboutAction_})
        bar->addAction(item);
    new MenuKeys(this,
                 {editAction_, copyAction_, newCaptureAction_, exportAction_, optionsAction_,
                  quitAction_, undoAction_, redoAction_},
                 {editAction_});
}

// Empties the shared pictures and starts the history from an empty bitmap. originalPicture must be
// cleared before the history is reset, because it is what the history is given.
void ViewerWindow::resetState() {
    editState.editMode = false;
    editState.originalPicture = gfx::Bitmap();
    editState.workPicture = gfx::Bitmap();
    editPanel_->history.reset(editState.originalPicture);
    tonePanel_->resetLabel();
}

// shown may differ from cut, so the view and the original are set separately. The edit panel is
// passed no picture; the original has to be in editState before snippetArrived is called.
void ViewerWindow::setSnippet(const gfx::Bitmap& cut, const gfx::Bitmap& shown) {
    snippetView_->setPicture(shown);
    editState.originalPicture = cut;
    snippetView_->update();
    editPanel_->snippetArrived();
}

// isVisible is also false for a child of a hidden window, so while the viewer itself is hidden
// this gives the snippet even if the preview was switched on.
const gfx::Bitmap& ViewerWindow::currentPicture() const {
    return previewView_->isVisible() ? previewView_->picture() : snippetView_->picture();
}

// The menu bar's size hint is used rather than its height, as the hint does not depend on the bar
// having been laid out yet.
QSize ViewerWindow::chrome() const {
    return frameExtra(this) + QSize(0, menuBar()->sizeHint().height());
}

// Qt's minimum leaves out the frame, while the limit is meant for the outer size: with a frame
// adding 10 by 30, 600 by 240 becomes 590 by 210. It must be applied again whenever the frame may
// have changed.
void ViewerWindow::applyMinimumSize() {
    setMinimumSize(minimumOuterSize() - frameExtra(this));
}

void ViewerWindow::setOuterGeometry(const QRect& outer) {
    // Remembered for checkFrame, which compares it with the real frame after showing and asks for
    // a new placement if they differ.
    placedFrame_ = frameMargins(this);
    resize(outer.size() - frameExtra(this));
    moveFrameTo(this, outer.topLeft());
}

void ViewerWindow::checkFrame() {
    // A manager that tells no frame before it frames the window (fluxbox)
    // gets the frame of another of our windows assumed; where the real one
    // differs, the window is sized and placed again once it is known.
    if (frameMargins(this) != placedFrame_) {
        applyMinimumSize();
        emit frameDiffers();
    }
}

// setFixedSize sets the minimum and the maximum together, so making the window sizeable again has
// to lift the one and restore the other.
void ViewerWindow::setSizeable(bool on) {
    if (on) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        applyMinimumSize();
    } else {
        setFixedSize(size());
    }
}

void ViewerWindow::prepareSnippetView(const QSize& devicePixels) {
    snippetView_->setPictureSize(devicePixels);
}

void ViewerWindow::hidePreview() {
    previewView_->hide();
}

// Recomputes the scroll layout and puts both bars back to the centre, so a position the user
// scrolled to is lost at each call, including every resize. Call it after the view's size has
// changed.
void ViewerWindow::centreSnippet() {
    const QSize area = clientArea_->size();
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scroll_ = scrollLayout(area, snippetView_->size(), thickness);
    // Each bar ends where the other begins: in an area 800 wide with bars 16 thick, the horizontal
    // one is 784 long while the vertical one shows, and 800 otherwise.
    const int right = area.width() - (scroll_.vertical ? thickness : 0);
    const int bottom = area.height() - (scroll_.horizontal ? thickness : 0);
    horizontalBar_->setGeometry(0, area.height() - thickness, right, thickness);
    verticalBar_->setGeometry(area.width() - thickness, 0, thickness, bottom);
    // Setting range and value would emit valueChanged and call placePictures with one bar new and
    // the other still old. With the signals held, the pictures are placed once, at the end.
    const QSignalBlocker holdH(horizontalBar_), holdV(verticalBar_);
    horizontalBar_->setRange(0, scroll_.range.width());
    horizontalBar_->setPageStep(right);
    horizontalBar_->setValue(scroll_.centre.x());
    verticalBar_->setRange(0, scroll_.range.height());
    verticalBar_->setPageStep(bottom);
    verticalBar_->setValue(scroll_.centre.y());
    horizontalBar_->setVisible(scroll_.horizontal);
    verticalBar_->setVisible(scroll_.vertical);
    placePictures();
}

// Works from scroll_ as the last centreSnippet left it, together with the bars' present values, so
// scrolling alone needs no new layout.
void ViewerWindow::placePictures() {
    snippetView_->move(picturePlace(clientArea_->size(), snippetView_->size(), scroll_,
                                    {horizontalBar_->value(), verticalBar_->value()}));
    // The preview takes over size as well as position, so that it covers the snippet exactly.
    previewView_->setGeometry(snippetView_->geometry());
}

void ViewerWindow::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the picture wherever the pointer is, Shift sideways.
    const bool sideways = event->modifiers() & Qt::ShiftModifier || event->angleDelta().y() == 0;
    QScrollBar* bar = sideways ? horizontalBar_ : verticalBar_;
    // The vertical turn wins if there is one. With Shift held it therefore still supplies the
    // amount, and only the bar differs.
    const int delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
    // A hidden bar means the picture fits in that direction, so the event goes on to the base
    // class.
    if (!bar->isVisible() || delta == 0) {
        QMainWindow::wheelEvent(event);
        return;
    }
    // Turning towards the user gives a negative delta and raises the value: -120 adds three single
    // steps. The bar limits the result to its range, and its valueChanged moves the pictures.
    bar->setValue(bar->value() - delta / 120 * bar->singleStep() * 3);
    event->accept();
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    centreSnippet();
}

void ViewerWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame is known only once the window manager has framed us.
    applyMinimumSize();
    // The callback captures nothing and gets the window back as a plain QWidget, hence the cast.
    whenFramed(this, [](QWidget* w) { static_cast<ViewerWindow*>(w)->checkFrame(); });
}

void ViewerWindow::putCurrentPictureOnClipboard() {
    platform::current().setClipboardImage(currentPicture().image());
}

// The confirmation borrows the notice button from the about box, which is why hideCopyConfirmation
// has to give it another caption afterwards.
void ViewerWindow::copyPicture() {
    noticeButton_->setCaption(QStringLiteral("Bild wurde kopiert"));
    noticeButton_->show();
    noticeButton_->raise();
    // A second copy within the second does not extend the confirmation.
    if (!copyConfirmationTimer_->isActive())
        copyConfirmationTimer_->start();
    putCurrentPictureOnClipboard();
}

void ViewerWindow::hideCopyConfirmation() {
    noticeButton_->hide();
    // From here on the about box shows this line in place of the aboutLine set by the constructor.
    noticeButton_->setCaption(install_.aboutLineAfterCopy);
    copyConfirmationTimer_->stop();
}

void ViewerWindow::showAbout() {
    // Showing the buttons again does not restart their two seconds.
    if (!aboutTimer_->isActive())
        aboutTimer_->start();
    for (FlatButton* button : {noticeButton_, socialButton_, downloadButton_, versionButton_}) {
        button->show();
        button->raise();
    }
}

// Hides the notice button too, even if a copy confirmation is using it at that moment.
void ViewerWindow::hideAbout() {
    for (FlatButton* button : {noticeButton_, socialButton_, downloadButton_, versionButton_})
        button->hide();
    aboutTimer_->stop();
}

void ViewerWindow::exportToPaint() {
    // Comes before all checks, because the later messages tell the user that the picture is on the
    // clipboard.
    putCurrentPictureOnClipboard();
    platform::Platform& p = platform::current();
    const QString& program = install_.paintProgram;
    // Said at once: waiting for the window of a program that is not there helps nobody.
    if (!p.programInstalled(program)) {
        bildfang::showErrorBox(
            QStringLiteral("Das Malprogramm %1 ist nicht installiert (nicht im Suchpfad "
                           "gefunden). Das Bild ist in der Zwischenablage.")
                .arg(quoted(program)));
        return;
    }
    // Where pasting is impossible, the export ends with the file and never reaches pasteIntoPaint.
    if (!p.pastesIntoOtherWindows()) {
        // Another program's window is out of reach: it opens the picture from a file.
        if (!p.openPictureWith(program, currentPicture().image()))
            bildfang::showErrorBox(
                QStringLiteral("Das Malprogramm %1 konnte das Bild nicht öffnen.")
                    .arg(quoted(program)));
        return;
    }
    if (!p.startProgram(program)) {
        bildfang::showErrorBox(QStringLiteral("Das Malprogramm %1 konnte nicht gestartet werden. "
                                              "Das Bild ist in der Zwischenablage.")
                                   .arg(quoted(program)));
        return;
    }
    pasteIntoPaint();
}

// Looks for the paint program's window by its class, waiting up to paintWaitMs, then activates it
// and pastes from the clipboard. The paste is sent only if activation succeeded. Expects the
// picture on the clipboard and the program started.
void ViewerWindow::pasteIntoPaint() {
    platform::Platform& p = platform::current();
    const InstallSettings& install = install_;
    QElapsedTimer waited;
    waited.start();
    // Other commands keep working while we wait; the wait ends at its bound
    // or when the program is told to quit.
    std::optional<platform::WindowId> window;
    // The first look comes before any waiting, so a window that is already there is used at once.
    while (!(window = p.findWindowByClass(install.paintWindowClass))) {
        if (platform::programEnding())
            return;
        if (waited.elapsed() >= install.paintWaitMs) {
            bildfang::showErrorBox(
                QStringLiteral("Das Fenster des Malprogramms %1 (Fensterklasse %2) ist nach %3 s "
                               "nicht erschienen. Das Bild ist in der Zwischenablage.")
                    .arg(quoted(install.paintProgram), quoted(install.paintWindowClass),
                         QString::number(install.paintWaitMs / 1000.0)));
            return;
        }
        // Handlers run inside this call, so another command may change the viewer or the clipboard
        // before the loop ends. The pause after it keeps the loop from using the processor without
        // a break.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    // Ctrl+V into whichever other window has the focus would paste there instead.
    if (!p.activateWindow(*window) || !p.sendPaste())
        bildfang::showErrorBox(QStringLiteral("Das Bild konnte nicht in das Malprogramm %1 "
                                              "eingefügt werden. Es ist in der Zwischenablage.")
                                   .arg(quoted(install.paintProgram)));
}

// Receivers connected directly run during the emit, before the editing state below is cleared. The
// rest ends an edit in progress: the panel closes, the fixed border is released and the shared
// flags go back to false.
void ViewerWindow::startNewCapture() {
    emit newCaptureRequested();
    applyMinimumSize();
    editFrame_->resize(0, 0);
    editFrame_->hide();
    setSizeable(true);
    editState.editMode = false;
    editState.toolActive = false;
    editState.drawing = false;
    // A cursor set on a view overrides the window's, so each of the three is reset.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(snippetView_),
                       static_cast<QWidget*>(previewView_)})
        w->setCursor(Qt::ArrowCursor);
}

void ViewerWindow::openAddress(const QString& address) {
    // Stays false if openUrl throws, so an exception and a plain refusal end in the same message.
    bool opened = false;
    try {
        opened = platform::current().openUrl(address);
    } catch (...) {
        // Reported below like any other failure; the viewer stays as it is.
    }
    if (!opened)
        bildfang::showErrorBox(
            QStringLiteral("Die Adresse %1 konnte nicht im Browser geöffnet werden.")
                .arg(quoted(address)));
}

// While the edit panel is open, a double click on the picture does not copy.
void ViewerWindow::onDoubleClick() {
    if (!editFrame_->isVisible())
        copyPicture();
}

// Closing by the frame counts as quitting: the window closes in any case, and the signal asks for
// the program's end.
void ViewerWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit quitRequested();
}
