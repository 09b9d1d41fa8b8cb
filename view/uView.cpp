/*
 * Builds the viewer window and carries out its commands on the snippet picture. The constructor
 * creates the views, buttons, panels and timers, then the menu, and FormCreate last, because that
 * step uses the edit and tone panels. Copy and export both take their picture from currentPicture,
 * so they deliver the overlay while it shows and the snippet otherwise. New capture and options
 * are passed on as clicks to the main window's buttons, and both quit commands and closing the
 * window end in endProgram. The options window must exist before this one is constructed; the main
 * and save windows are needed only when a command uses them.
 */
#include "view/uView.h"

#include "app/ErrorBox.h"
#include "app/InstallSettings.h"
#include "app/WindowFrame.h"
#include "app/Windows.h"
#include "app/uCodes.h"
#include "app/uMain.h"
#include "controls/FlatButton.h"
#include "controls/_Panel.h"
#include "controls/_Slider.h"
#include "platform/Platform.h"
#include "save/uSpeichern.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"
#include "settings/uOptionen.h"
#include "view/EditPanel.h"
#include "view/ImageView.h"
#include "view/TonePanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

using controls::XButton;

namespace {

// The owner is both the action's parent and the connection's context, so the action and its
// handler go away with the window. The shortcut works only once the action has been added to a
// widget, which buildMenu does through the menu or the bar.
QAction* command(QWidget* owner, const QString& caption, const QKeySequence& shortcut,
                 std::function<void()> handler) {
    auto* action = new QAction(caption, owner);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Whichever way the command comes (menu, shortcut, code), a failure goes to the error box.
    QObject::connect(action, &QAction::triggered, owner,
                     [handler] { bildfang::runGuarded(handler); });
    return action;
}

} // namespace

TfrmView::TfrmView() {
    setWindowTitle(QStringLiteral("Bildfang"));
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, gfx::toQColor(gfx::clBtnFace));
    setPalette(pal);

    client = new QWidget(this);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    imgSnippet = new ImageView(client);
    imgSnippet->setGeometry(0, 0, 105, 105);
    // Created after imgSnippet under the same parent, so it stacks on top and covers the snippet
    // when shown. It starts hidden, which makes currentPicture choose the snippet.
    imgOverlay = new ImageView(client);
    imgOverlay->setGeometry(0, 0, 105, 105);
    imgOverlay->hide();
    imgSnippet->onDblClick = [this] { imgSnippetDblClick(); };
    imgOverlay->onDblClick = [this] { imgSnippetDblClick(); };

    const InstallSettings& install = installSettings();
    const gfx::Font aboutFont = gfx::arial(11);
    btnCopyright = controls::newFlatButton(client, {8, 1, 145, 23}, install.aboutLine, aboutFont,
                                           gfx::clWhite, gfx::clWhite);
    btnVersion = controls::newFlatButton(client, {8, 23, 145, 23}, QStringLiteral("Version 2.31"),
                                         aboutFont, gfx::clWhite, gfx::clWhite);
    btnDownload = controls::newFlatButton(client, {8, 45, 145, 23}, QStringLiteral("Download"),
                                          aboutFont, gfx::clWhite, gfx::clWhite);
    btnFacebook = controls::newFlatButton(client, {8, 67, 145, 23}, QStringLiteral("Facebook"),
                                          aboutFont, gfx::clWhite, gfx::clWhite);
    for (XButton* button : {btnCopyright, btnVersion, btnDownload, btnFacebook})
        button->hide();
    // The address is looked up at the click, not stored when the window is built.
    btnDownload->setOnclick([this](QObject*) { URLaufrufen(installSettings().downloadAddress); });
    btnFacebook->setOnclick([this](QObject*) { URLaufrufen(installSettings().socialAddress); });

    pEdit = new controls::XPanel(client);
    pEdit->hide();
    // Both panels receive a window that is only partly built: the client, the two views and pEdit
    // exist, but the timers and the menu actions do not yet.
    edit = new EditPanel(*this);
    tone = new TonePanel(*this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    connect(frmOptionen, &TfrmOptionen::snippetFontChosen, this,
            [this](const gfx::Font& font) { snippetFont = font; });

    buildMenu();
    setGeometry(87, 150, 1036, 309);
    applyMinimumSize();
    FormCreate();
}

void TfrmView::buildMenu() {
    QMenuBar* bar = menuBar();
    // "&Datei" only opens its submenu; Ctrl+D has no command to run.
    Datei1 = bar->addMenu(QStringLiteral("&Datei"));
    Speichernunter1 = command(this, QStringLiteral("Speichern unter"), {},
                              [this] { Speichernunter1Click(); });
    Ende1 = command(this, QStringLiteral("Beenden"), {}, [this] { Beenden1Click(); });
    Datei1->addAction(Speichernunter1);
    Datei1->addAction(Ende1);

    Bearbeiten1 = command(this, QStringLiteral("&Bearbeiten"), QKeySequence(QStringLiteral("Ctrl+B")),
                          [this] { edit->open(); });
    Kopieren1 = command(this, QStringLiteral("&Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")),
                        [this] { Kopieren1Click(); });
    Neuausschneiden1 = command(this, QStringLiteral("&Neu ausschneiden"),
                               QKeySequence(QStringLiteral("Ctrl+N")), [this] { Neuausschneiden1Click(); });
    Exportieren1 = command(this, QStringLiteral("Exportieren (Paint)"),
                           QKeySequence(QStringLiteral("Ctrl+E")), [this] { Exportieren1Click(); });
    Optionen1 = command(this, QStringLiteral("&Optionen"), QKeySequence(QStringLiteral("Ctrl+O")),
                        [this] { Optionen1Click(); });
    Beenden1 = command(this, QStringLiteral("&Beenden"), QKeySequence(QStringLiteral("Ctrl+X")),
                       [this] { Beenden1Click(); });
    Info1 = command(this, QStringLiteral("Info ©"), {}, [this] { Info1Click(); });
    // These go straight onto the bar instead of into a submenu, so one click runs the command.
    for (QAction* item : {Bearbeiten1, Kopieren1, Neuausschneiden1, Exportieren1, Optionen1, Beenden1, Info1})
        bar->addAction(item);
}

// Starts with empty bitmaps and resets the history to that empty picture. It needs edit and tone
// to exist.
void TfrmView::FormCreate() {
    editMode = false;
    restoreBitmap = gfx::Bitmap();
    workBitmap = gfx::Bitmap();
    edit->history.reset(restoreBitmap);
    if (tone->slider->position() == 1)
        tone->pValue->setCaption(QStringLiteral("Neutral"));
}

// isVisible is also false while the window itself is hidden, and the snippet is then chosen even
// if the overlay was not hidden on its own.
const gfx::Bitmap& TfrmView::currentPicture() const {
    return imgOverlay->isVisible() ? imgOverlay->picture() : imgSnippet->picture();
}

QSize TfrmView::chrome() const {
    return frameExtra(this) + QSize(0, menuBar()->sizeHint().height());
}

// Qt's minimum size leaves out the window frame but includes the menu bar, so only the frame is
// subtracted, not chrome(). With a frame of 16 x 39, the outer minimum of 600 x 240 becomes 584 x
// 201.
void TfrmView::applyMinimumSize() {
    setMinimumSize(minimumOuterSize() - frameExtra(this));
}

void TfrmView::setOuterGeometry(const QRect& outer) {
    resize(outer.size() - frameExtra(this));
    moveFrameTo(this, outer.topLeft());
}

// Fixing the size sets minimum and maximum alike, so making the window sizeable must lift the
// maximum and put the normal minimum back.
void TfrmView::setSizeable(bool on) {
    if (on) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        applyMinimumSize();
    } else {
        setFixedSize(size());
    }
}

// Centres the snippet with integer halves: in an area 1036 wide, a snippet 105 wide goes to x =
// 518 - 52 = 466. A snippet larger than the area gets a negative position and is cut off on both
// sides. The overlay takes the same geometry so that the two stay aligned.
void TfrmView::FormResize() {
    const QSize area = client->size();
    imgSnippet->move(area.width() / 2 - imgSnippet->width() / 2,
                     area.height() / 2 - imgSnippet->height() / 2);
    imgOverlay->setGeometry(imgSnippet->geometry());
}

void TfrmView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame is known only once the window manager has framed us.
    applyMinimumSize();
}

void TfrmView::putCurrentPictureOnClipboard() {
    platform::current().setClipboardImage(currentPicture().image());
}

void TfrmView::Kopieren1Click() {
    btnCopyright->setCaption(QStringLiteral("Bild wurde kopiert"));
    btnCopyright->show();
    btnCopyright->raise();
    // Starting a running timer begins its interval anew, so a second copy keeps the notice up for
    // another full second.
    Timer2->start();
    putCurrentPictureOnClipboard();
}

// Ends the copy notice. The about box shares this button, so after the first copy it shows
// aboutLineAfterCopy in place of aboutLine.
void TfrmView::Timer2Timer() {
    btnCopyright->hide();
    btnCopyright->setCaption(installSettings().aboutLineAfterCopy);
    Timer2->stop();
}

void TfrmView::Info1Click() {
    // Showing the buttons again does not restart their two seconds.
    if (!Timer1->isActive())
        Timer1->start();
    for (XButton* button : {btnCopyright, btnFacebook, btnDownload, btnVersion}) {
        button->show();
        button->raise();
    }
}

void TfrmView::Timer1Timer() {
    for (XButton* button : {btnCopyright, btnFacebook, btnDownload, btnVersion})
        button->hide();
    // A QTimer repeats until stopped; stopping it here also lets the next Info1Click start a new
    // two seconds.
    Timer1->stop();
}

// The picture must be on the clipboard before PaintEinfuegen sends the paste, since the paste is
// what carries it over.
void TfrmView::Exportieren1Click() {
    putCurrentPictureOnClipboard();
    platform::current().startProgram(installSettings().paintProgram);
    PaintEinfuegen();
}

void TfrmView::PaintEinfuegen() {
    platform::Platform& p = platform::current();
    const InstallSettings& install = installSettings();
    QElapsedTimer waited;
    waited.start();
    // Other commands keep working while we wait; the wait ends at its bound
    // or when the program is told to quit.
    std::optional<platform::WindowId> window;
    // The window is looked up before the time is checked, so even a wait of 0 ms gets one try.
    // Each round handles events for up to 20 ms and then sleeps 20 ms. When the wait runs out
    // nothing is pasted, but the picture has already been put on the clipboard.
    while (!(window = p.findWindowByClass(install.paintWindowClass))) {
        if (waited.elapsed() >= install.paintWaitMs || programEnding())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    // sendPaste is given no window, so the paint window has to be activated first.
    p.activateWindow(*window);
    p.sendPaste();
}

// Starts a new capture through the main window, then takes the viewer out of editing: the panel is
// closed, the border is sizeable again, and the tool and drawing flags are cleared. The cursor is
// reset on the window and on both views, as each can carry its own.
void TfrmView::Neuausschneiden1Click() {
    frmMain->btnNeu->Click();
    applyMinimumSize();
    pEdit->resize(0, 0);
    pEdit->hide();
    setSizeable(true);
    editMode = false;
    toolActive = false;
    drawing = false;
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(imgSnippet),
                       static_cast<QWidget*>(imgOverlay)})
        w->setCursor(Qt::ArrowCursor);
}

void TfrmView::Optionen1Click() { frmMain->btnOptionen->Click(); }

void TfrmView::Speichernunter1Click() {
    TfrmBildSpeichern* save = frmBildSpeichern;
    save->show();
    save->raise();
    const QString desktop = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    // The folder is later joined directly to the file name, so the separator has to be part of it.
    // An unknown desktop leaves the fallback empty instead of a lone separator.
    const QString fallback = desktop.isEmpty() ? QString() : desktop + QDir::separator();
    const settings::IniFile ini(
        settings::settingsFilePath(frmOptionen->productFolderName, frmOptionen->settingsFolderName));
    const QString folder = settings::readSaveAsFolder(ini, fallback);
    // The save window rebuilds its path as the name changes; ours then replaces it.
    save->tfDateiName->setText(folder.isEmpty() ? QString() : QStringLiteral("Snippet"));
    // Folder, name and type make the path: "C:/Pictures/", "Snippet" and "png" give
    // "C:/Pictures/Snippet.png".
    save->pnPfad->setCaption(folder + save->tfDateiName->text() + QLatin1Char('.') +
                             save->cbDateiTyp->currentText());
}

void TfrmView::Beenden1Click() { endProgram(); }

void TfrmView::URLaufrufen(const QString& address) {
    try {
        platform::current().openUrl(address);
    } catch (...) {
        // Opening a page is a courtesy; a failure must not disturb the viewer.
    }
}

// Serves both views. While the edit panel is open, a double-click copies nothing.
void TfrmView::imgSnippetDblClick() {
    if (!pEdit->isVisible())
        Kopieren1Click();
}

// Closing the viewer ends the whole program, just as the quit commands do.
void TfrmView::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}
