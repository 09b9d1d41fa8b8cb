/*
 * Builds the main window in code and connects its three buttons to the other windows: two act on
 * the overlay frmMask, the third opens frmOptionen. Those globals are filled after this window is
 * constructed, so the click handlers must not run before createWindows is done. The window is
 * placed twice, first from the constructor and again after the first show, when the frame's real
 * width is known.
 */
#include "app/uMain.h"

#include "app/Placement.h"
#include "app/WindowFrame.h"
#include "app/Windows.h"
#include "capture/uMask.h"
#include "controls/FlatButton.h"
#include "controls/_Panel.h"
#include "platform/Platform.h"
#include "settings/uOptionen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>

TfrmMain::TfrmMain() {
    setWindowTitle(QStringLiteral("Bildfang"));
    // Customised: a fixed window with system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Sizes in pixels, not points: the text must fit the fixed pixel geometry below whatever the
    // screen's DPI.
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    move(kMainDesignLeft, kMainDesignTop);

    P1 = new controls::XPanel(this);
    // This size also becomes the window's: FormCreate copies it from the panel.
    P1->setGeometry(0, 0, 249, 98);
    P1->setColor(14211288);
    P1->setCaptionColor(gfx::clSilver);
    P1->setCaptionPosition(controls::TCapPos::pTop);
    P1->setOverlay(false);

    // Buttons are 73 wide at steps of 80, leaving gaps of 7; the last ends at 168 + 73 = 241, 8
    // short of the panel's right edge.
    btnNeu = controls::newFlatButton(P1, {8, 8, 73, 41}, QStringLiteral("Neu"), gfx::arial(13));
    btnAbbrechen =
        controls::newFlatButton(P1, {88, 8, 73, 41}, QStringLiteral("Abbrechen"), gfx::arial(13));
    btnOptionen =
        controls::newFlatButton(P1, {168, 8, 73, 41}, QStringLiteral("Optionen"), gfx::arial(13));
    btnNeu->setOnclick([this](QObject* s) { btnNeuclick(s); });
    btnAbbrechen->setOnclick([this](QObject* s) { btnAbbrechenclick(s); });
    btnOptionen->setOnclick([this](QObject* s) { btnOptionenclick(s); });

    labelBezeichnung =
        new QLabel(QStringLiteral("Wählen Sie mit dem Cursor den auszuschneidenden Bereich aus"), P1);
    labelBezeichnung->setGeometry(8, 56, 189, 32);
    QFont labelFont(gfx::resolveFamily(QStringLiteral("Arial")));
    labelFont.setPixelSize(13);
    labelBezeichnung->setFont(labelFont);
    labelBezeichnung->setWordWrap(true);
    labelBezeichnung->setAttribute(Qt::WA_TranslucentBackground);
    labelBezeichnung->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Last, because it reads the finished panel's size.
    FormCreate();
}

void TfrmMain::FormCreate() {
    // Fixed before placing, since placeOnScreen computes with width().
    setFixedSize(P1->width(), P1->height());
    placeOnScreen();
}

void TfrmMain::placeOnScreen() {
    const QSize screen = platform::current().primaryScreenSize();
    const int outerWidth = width() + frameExtra(this).width();
    moveFrameTo(this, {mainWindowLeft(screen.width(), outerWidth), mainWindowTop(screen.height())});
}

// Show events come again after hiding or minimising. The flag limits the second placing to the
// first one, so a window the user has moved stays where it is.
void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The left edge depends on the frame's width, known only once framed.
    if (!placedWithFrame_) {
        placedWithFrame_ = true;
        whenFramed(this, [](QWidget* w) { static_cast<TfrmMain*>(w)->placeOnScreen(); });
    }
}

void TfrmMain::btnNeuclick(QObject*) { frmMask->Neu(); }

// Only hides the overlay; the object stays for the next btnNeuclick.
void TfrmMain::btnAbbrechenclick(QObject*) { frmMask->hide(); }

// The flag is set before show() because changing window flags hides a visible window. The test
// skips that on later clicks, so an options window already open does not vanish and reappear.
void TfrmMain::btnOptionenclick(QObject*) {
    // Stays on top for the rest of the run; not modal, the main window stays usable.
    if (!(frmOptionen->windowFlags() & Qt::WindowStaysOnTopHint))
        frmOptionen->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    frmOptionen->show();
    frmOptionen->raise();
    // Placed once shown: its outer width counts, and the frame is known only then.
    const QSize screen = platform::current().primaryScreenSize();
    // Uses this window's current frame, so the options window is placed by where the main window
    // is now, not where it started.
    moveFrameTo(frmOptionen,
                optionsWindowPlace(screen, frameGeometry(), frmOptionen->frameGeometry().width()));
}

// Accepting merely hides the window, as it is not set to delete on close; the object remains for
// destroyWindows. endProgram then makes the event loop return 0.
void TfrmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}
