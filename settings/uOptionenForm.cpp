// The options window's controls: places, sizes, texts and looks.
#include "controls/FlatButton.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "settings/LabeledEdit.h"
#include "settings/OptionRules.h"
#include "settings/uOptionen.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {

using controls::newFlatButton;
using controls::XCheckbox;
using controls::XPanel;

constexpr gfx::TColor kPanelGrey = gfx::RGB(216, 216, 216);
constexpr gfx::TColor kDarkGrey = gfx::RGB(75, 75, 75);
constexpr gfx::TColor kButtonGrey = gfx::RGB(134, 134, 134);
// Marks the buttons that save; the other commands on the dark panels wear kButtonGrey.
constexpr gfx::TColor kOrange = gfx::RGB(255, 128, 0);
constexpr gfx::TColor kDisabledFace = gfx::RGB(78, 78, 78);

// The place counts from the parent's corner, and the parent owns the panel, as with the other
// helpers here.
XPanel* flatPanel(QWidget* parent, const QRect& place, gfx::TColor color,
                  gfx::TColor captionColor) {
    auto* panel = new XPanel(parent);
    panel->setGeometry(place);
    panel->setColor(color);
    panel->setCaptionColor(captionColor);
    panel->setCaptionPosition(controls::TCapPos::pTop);
    panel->setOverlay(false);
    panel->setCaptionFont(gfx::arial(16));
    return panel;
}

XCheckbox* flatCheckbox(QWidget* parent, const QRect& place, const QString& caption,
                        const gfx::Font& font, bool checked) {
    auto* box = new XCheckbox(parent);
    box->setGeometry(place);
    box->setCaption(caption);
    box->setCaptionFont(font);
    // Runs before wireHandlers, so no click handler of the window can answer it. Without a
    // settings file, this value is the option the program starts with.
    box->setChecked(checked);
    box->setColor(gfx::clBtnFace);
    box->setColorBorder(gfx::clBlack);
    box->setColorChecked(gfx::RGB(128, 255, 0));
    box->setFontHoverColor(gfx::clBlack);
    box->setHoverEffect(0);
    // In Webdings the letter a is drawn as a tick, so character and character set belong together.
    box->setChar('a');
    box->setCharSet(controls::TCharSet::Webdings);
    return box;
}

QLabel* label(QWidget* parent, QPoint at, const QString& text, const gfx::Font& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(gfx::toQFont(font));
    // A QFont holds no colour, so the text colour has to go in through the palette.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, gfx::toQColor(font.color));
    l->setPalette(palette);
    l->move(at);
    // There is no layout to size the label. This must follow setFont, because the size is measured
    // from the text in its font.
    l->adjustSize();
    return l;
}

QFrame* separator(QWidget* parent, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setGeometry(place);
    // The line is nothing but its filled background. Without this call the child would not paint
    // its own Window colour and the strip would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, gfx::toQColor(gfx::clSilver));
    line->setPalette(palette);
    return line;
}

} // namespace

// Gives each control pointer of the class its value. Siblings made later lie above earlier ones,
// so the order of creation also decides what covers what: pIckHost has to come after
// btnShowPHSettings, Panel4 and pGeneral, which it hides while shown.
void TfrmOptionen::buildControls() {
    setWindowTitle(QStringLiteral("Optionen"));
    setFont(gfx::toQFont(gfx::Font{QStringLiteral("MS Sans Serif"), 11}));

    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold13 = gfx::arial(13, gfx::clWindowText, true);
    const gfx::Font buttonBlack = gfx::arial(11, gfx::clBlack, true);
    const gfx::Font button = gfx::arial(11, gfx::clWindowText, true);
    const gfx::Font onDark = gfx::arial(11, gfx::clWhite);

    // FormCreate fixes the window to this panel's size, so a taller or wider layout starts here.
    P1 = flatPanel(this, {0, 0, 265, 345}, kPanelGrey, gfx::clSilver);
    Label3 = label(P1, {16, 11}, QStringLiteral("Allgemeine Einstellungen:"), bold13);
    // The caption has room for one line only; labelClipboard carries the rest directly below, at
    // 36 + 22 = 58.
    cbClipboard = flatCheckbox(P1, {16, 36, 233, 22}, QStringLiteral(" Ausschnitt immer in die"),
                               text13, true);
    labelClipboard = label(P1, {44, 58}, QStringLiteral("Zwischenablage kopieren"), text13);
    cbTimestamp = flatCheckbox(P1, {16, 83, 233, 22},
                               QStringLiteral(" Zeitstempel (Datum, Uhrzeit)"), text13, false);
    timerEinstellungenAktivieren = newFlatButton(P1, {227, 83, 22, 21}, QStringLiteral("Aa"),
                                                 buttonBlack, kButtonGrey, kButtonGrey);
    labelRahmenfarbeWaehlen = label(P1, {16, 116}, QStringLiteral("Rahmenfarbe:"), text13);
    // The button's colour is the option itself, so silver is the frame colour until a file is
    // loaded or another one is picked.
    pnRahmenfarbe =
        newFlatButton(P1, {104, 115, 145, 18}, QString(), button, gfx::clSilver, gfx::clSilver);
    pLine = separator(P1, {16, 144, 233, 4});
    Label5 = label(P1, {16, 152}, QStringLiteral("Erweiterte Einstellungen:"), bold13);
    Label2 = label(P1, {16, 177}, QStringLiteral("ImageHack (Bild-Upload):"), bold13);
    btnShowPHSettings =
        newFlatButton(P1, {16, 201, 233, 21}, QStringLiteral("Konto-/Upload-Einstellungen"),
                      buttonBlack, kButtonGrey, kButtonGrey);
    Panel4 = separator(P1, {16, 231, 233, 4});

    // Both looks of this panel share one area: the check box spans 29 to 86 from the top, the
    // three buttons 17 to 86. Only one of the two sets may be visible at a time.
    pGeneral = flatPanel(P1, {16, 242, 233, 95}, kDarkGrey, gfx::clGray);
    cbEinstellungenAktivieren =
        flatCheckbox(pGeneral, {8, 29, 57, 57}, QString(), gfx::arial(11), false);
    labelEinstellungenFrage = label(pGeneral, {8, 7}, QStringLiteral("Einstellungen speichern?"),
                                    gfx::arial(16, gfx::clWhite));
    labelEinstellunenAnleitung =
        label(pGeneral, {72, 32}, settings::hintNotSaving(), gfx::arial(13, gfx::clWhite));
    labelEinstellunenAnleitung->setWordWrap(true);
    // label() has already fitted the box to the unwrapped text, so the wrapping size must be set
    // afterwards. From 72, a width of 138 ends at 210, inside the panel's 233.
    // btnDeleteSettingsclick uses the same width.
    labelEinstellunenAnleitung->resize(138, 48);
    btnSave = newFlatButton(pGeneral, {8, 17, 169, 21}, QStringLiteral("Einstellungen speichern"),
                            button, kOrange, kOrange);
    btnShowFile = newFlatButton(pGeneral, {8, 41, 169, 21}, QStringLiteral("Speicherdatei zeigen"),
                                button, kButtonGrey, kButtonGrey);
    btnDeleteSettings =
        newFlatButton(pGeneral, {8, 65, 169, 21}, QStringLiteral("Speicherdatei löschen"), button,
                      kButtonGrey, kButtonGrey);
    // The panel starts with the question; FormCreate switches it over when the settings file
    // exists.
    btnSave->hide();
    btnShowFile->hide();
    btnDeleteSettings->hide();

    // Lies over the lower part of P1 while shown.
    pIckHost = flatPanel(P1, {16, 200, 233, 137}, kDarkGrey, gfx::clSilver);
    tfPickHostBenutzer =
        new settings::LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 210, 22}, pIckHost);
    cbSpeicherart =
        flatCheckbox(pIckHost, {10, 56, 94, 21}, QStringLiteral("  lokal & online"), onDark, true);
    cbBrowser = flatCheckbox(pIckHost, {10, 80, 145, 21},
                             QStringLiteral("  Bild im Browser öffnen"), onDark, false);
    btnPickHostSpeichern = newFlatButton(pIckHost, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                         button, kOrange, kOrange);
    btnPickHostAbbrechen = newFlatButton(pIckHost, {120, 108, 100, 20}, QStringLiteral("Abbrechen"),
                                         button, kButtonGrey, kButtonGrey);
    pIckHost->hide();

    // Never shown: proxy support is announced, not built.
    p2proxy = flatPanel(P1, {16, 200, 233, 137}, kDarkGrey, gfx::clGray);
    tfProxyBenutzerName =
        new settings::LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 100, 22}, p2proxy);
    tfProxyServer =
        new settings::LabeledEdit(QStringLiteral("Proxyserver:"), {120, 26, 100, 22}, p2proxy);
    tfProxyPort = new settings::LabeledEdit(QStringLiteral("Port:"), {10, 74, 100, 22}, p2proxy);
    tfProxyPasswort =
        new settings::LabeledEdit(QStringLiteral("Passwort:"), {120, 74, 100, 22}, p2proxy);
    // Changes only what is drawn; text() still returns the real characters to proxyFields.
    tfProxyPasswort->setEchoMode(QLineEdit::Password);
    tfProxyPasswort->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    for (settings::LabeledEdit* field :
         {tfPickHostBenutzer, tfProxyBenutzerName, tfProxyServer, tfProxyPort, tfProxyPasswort}) {
        field->setText(QStringLiteral("Coming soon ..."));
        // Read-only blocks typing but not setText, so code can still fill these fields.
        field->setReadOnly(true);
    }
    btnProxySpeichern = newFlatButton(p2proxy, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                      gfx::arial(11), kDisabledFace, kOrange);
    btnAbbrechen = newFlatButton(p2proxy, {120, 108, 100, 20}, QStringLiteral("Abbrechen"),
                                 gfx::arial(11), kDisabledFace, kButtonGrey);
    btnProxySpeichern->setEnabled(false);
    btnAbbrechen->setEnabled(false);
    p2proxy->hide();
    // Shares its right edge with btnShowPHSettings, 200 + 49 = 16 + 233 = 249, and would cover
    // that button's end if shown.
    btnProxyEinstellungen =
        newFlatButton(P1, {200, 201, 49, 21}, QStringLiteral("Proxy"), gfx::arial(11));
    btnProxyEinstellungen->hide();

    Timer1 = new QTimer(this);
    // In milliseconds: the time the "file created" hint can be read. The timer is started by the
    // click on the check box, not here.
    Timer1->setInterval(1500);
}
