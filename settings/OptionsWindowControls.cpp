// The options window's controls: places, sizes, texts and looks.
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/RingPanel.h"
#include "settings/LabeledEdit.h"
#include "settings/OptionRules.h"
#include "settings/OptionsWindow.h"
#include "settings/UploadTargetChooser.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {

using controls::FlatCheckBox;
using controls::newFlatButton;
using controls::RingPanel;

constexpr gfx::ColorValue kPanelGrey = gfx::RGB(216, 216, 216);
constexpr gfx::ColorValue kDarkGrey = gfx::RGB(75, 75, 75);
constexpr gfx::ColorValue kButtonGrey = gfx::RGB(134, 134, 134);
constexpr gfx::ColorValue kOrange = gfx::RGB(255, 128, 0);
constexpr gfx::ColorValue kDisabledFace = gfx::RGB(78, 78, 78);

// Every flat panel gets the same caption style here, top position and Arial 16, so a call differs
// only in place, face colour and caption colour. The place is relative to the parent.
RingPanel* flatPanel(QWidget* parent, const QRect& place, gfx::ColorValue color,
                     gfx::ColorValue captionColor) {
    auto* panel = new RingPanel(parent);
    panel->setGeometry(place);
    panel->setColor(color);
    panel->setCaptionColor(captionColor);
    panel->setCaptionPosition(controls::Align::Top);
    panel->setOverlay(false);
    panel->setCaptionFont(gfx::arial(16));
    return panel;
}

// The tick is the letter "a" drawn from the Webdings symbol set, where it is a check mark. The
// character and the set belong together: with an ordinary font a checked box would show a plain
// "a".
FlatCheckBox* flatCheckbox(QWidget* parent, const QRect& place, const QString& caption,
                           const gfx::Font& font, bool checked) {
    auto* box = new FlatCheckBox(parent);
    box->setGeometry(place);
    box->setCaption(caption);
    box->setCaptionFont(font);
    box->setChecked(checked);
    box->setColor(gfx::clBtnFace);
    box->setColorBorder(gfx::clBlack);
    box->setColorChecked(gfx::RGB(128, 255, 0));
    box->setFontHoverColor(gfx::clBlack);
    box->setHoverEffect(0);
    box->setChar('a');
    box->setCharSet(controls::SymbolSet::Webdings);
    return box;
}

// A QFont has no colour, so the colour in the gfx::Font travels through the label's own palette.
// The size is fitted after the font is set, because it depends on both text and font.
QLabel* label(QWidget* parent, QPoint at, const QString& text, const gfx::Font& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(gfx::toQFont(font));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, gfx::toQColor(font.color));
    l->setPalette(palette);
    l->move(at);
    l->adjustSize();
    return l;
}

QFrame* separator(QWidget* parent, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setGeometry(place);
    // A plain QFrame has no frame shape and draws nothing. The filled background is the whole
    // line, so without this call the silver set below would not be painted.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, gfx::toQColor(gfx::clSilver));
    line->setPalette(palette);
    return line;
}

} // namespace

// Builds the control tree once: panel fills the window, and savingPanel, uploadPanel and
// proxyPanel are its children. Places are relative to the direct parent, so {8, 29} in savingPanel
// is {24, 271} in panel. Creation order matters, because Qt stacks later siblings over earlier
// ones and several controls here share the same area.
void OptionsWindow::buildControls() {
    setWindowTitle(QStringLiteral("Optionen"));
    setFont(gfx::toQFont(gfx::Font{QStringLiteral("MS Sans Serif"), 11}));

    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold13 = gfx::arial(13, gfx::clWindowText, true);
    const gfx::Font buttonBlack = gfx::arial(11, gfx::clBlack, true);
    const gfx::Font button = gfx::arial(11, gfx::clWindowText, true);
    const gfx::Font onDark = gfx::arial(11, gfx::clWhite);

    // The rows inside keep a margin of 16 on both sides: they start at x 16 and are 233 wide,
    // which ends them at 249 of the panel's 265.
    panel = flatPanel(this, {0, 0, 265, 345}, kPanelGrey, gfx::clSilver);
    generalHeading = label(panel, {16, 11}, QStringLiteral("Allgemeine Einstellungen:"), bold13);
    // The sentence is too long for one row, so the box carries its first half and clipboardLabel
    // the second. The box ends at y 58 (36 + 22), just where the label starts.
    clipboardBox = flatCheckbox(panel, {16, 36, 233, 22},
                                QStringLiteral(" Ausschnitt immer in die"), text13, true);
    clipboardLabel = label(panel, {44, 58}, QStringLiteral("Zwischenablage kopieren"), text13);
    timestampBox = flatCheckbox(panel, {16, 83, 233, 22},
                                QStringLiteral(" Zeitstempel (Datum, Uhrzeit)"), text13, false);
    // Lies on the right end of timestampBox: both end at x 249 (227 + 22 and 16 + 233). It has to
    // be created after the box to stay on top of it.
    stampFontButton = newFlatButton(panel, {227, 83, 22, 21}, QStringLiteral("Aa"), buttonBlack,
                                    kButtonGrey, kButtonGrey);
    frameColorLabel = label(panel, {16, 116}, QStringLiteral("Rahmenfarbe:"), text13);
    frameColorButton =
        newFlatButton(panel, {104, 115, 145, 18}, QString(), button, gfx::clSilver, gfx::clSilver);
    // Named whole: their captions are a symbol, a colour, or half of a label.
    clipboardBox->setAccessibleName(QStringLiteral("Ausschnitt immer in die Zwischenablage kopieren"));
    stampFontButton->setAccessibleName(QStringLiteral("Schrift des Zeitstempels"));
    frameColorButton->setAccessibleName(QStringLiteral("Rahmenfarbe"));
    upperSeparator = separator(panel, {16, 144, 233, 4});
    advancedHeading = label(panel, {16, 152}, QStringLiteral("Erweiterte Einstellungen:"), bold13);
    uploadHeading = label(panel, {16, 177}, QStringLiteral("ImageHack (Bild-Upload):"), bold13);
    uploadSettingsButton =
        newFlatButton(panel, {16, 201, 233, 21}, QStringLiteral("Konto-/Upload-Einstellungen"),
                      buttonBlack, kButtonGrey, kButtonGrey);
    lowerSeparator = separator(panel, {16, 231, 233, 4});

    // The panel holds two looks in one area: the box with question and hint, or the three buttons.
    // The buttons cover y 17 to 86 and the box 29 to 86, so only one group may be visible at a
    // time.
    savingPanel = flatPanel(panel, {16, 242, 233, 95}, kDarkGrey, gfx::clGray);
    enableSavingBox = flatCheckbox(savingPanel, {8, 29, 57, 57}, QString(), gfx::arial(11), false);
    enableSavingBox->setAccessibleName(QStringLiteral("Einstellungen speichern"));
    savingQuestion = label(savingPanel, {8, 7}, QStringLiteral("Einstellungen speichern?"),
                           gfx::arial(16, gfx::clWhite));
    savingHint =
        label(savingPanel, {72, 32}, settings::hintNotSaving(), gfx::arial(13, gfx::clWhite));
    // label() has already fitted the hint to its text. Wrapping needs a fixed width instead, so
    // the size is set again afterwards; 72 + 138 ends at 210, inside the panel's 233.
    savingHint->setWordWrap(true);
    savingHint->resize(138, 48);
    saveSettingsButton =
        newFlatButton(savingPanel, {8, 17, 169, 21}, QStringLiteral("Einstellungen speichern"),
                      button, kOrange, kOrange);
    showFileButton =
        newFlatButton(savingPanel, {8, 41, 169, 21}, QStringLiteral("Speicherdatei zeigen"), button,
                      kButtonGrey, kButtonGrey);
    deleteSettingsButton =
        newFlatButton(savingPanel, {8, 65, 169, 21}, QStringLiteral("Speicherdatei löschen"),
                      button, kButtonGrey, kButtonGrey);
    // The window starts in the look for settings that are not saved, matching the unchecked
    // enableSavingBox and the text of savingHint.
    saveSettingsButton->hide();
    showFileButton->hide();
    deleteSettingsButton->hide();

    // Lies over the lower part of panel while shown.
    uploadPanel = flatPanel(panel, {16, 200, 233, 137}, kDarkGrey, gfx::clSilver);
    uploadUserField =
        new settings::LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 210, 22}, uploadPanel);
    keepLocalCopyBox = flatCheckbox(uploadPanel, {10, 56, 94, 21},
                                    QStringLiteral("  lokal & online"), onDark, true);
    openInBrowserBox = flatCheckbox(uploadPanel, {10, 80, 145, 21},
                                    QStringLiteral("  Bild im Browser öffnen"), onDark, false);
    uploadSaveButton = newFlatButton(uploadPanel, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                     button, kOrange, kOrange);
    uploadCancelButton =
        newFlatButton(uploadPanel, {120, 108, 100, 20}, QStringLiteral("Abbrechen"), button,
                      kButtonGrey, kButtonGrey);
    // When shown it covers y 200 to 337 of panel, and with it uploadSettingsButton, lowerSeparator
    // and savingPanel, which were all created earlier. Its bottom edge meets that of savingPanel
    // (242 + 95).
    uploadPanel->hide();

    // Never shown: proxy support is announced, not built.
    proxyPanel = flatPanel(panel, {16, 200, 233, 137}, kDarkGrey, gfx::clGray);
    proxyUserField =
        new settings::LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 100, 22}, proxyPanel);
    proxyServerField =
        new settings::LabeledEdit(QStringLiteral("Proxyserver:"), {120, 26, 100, 22}, proxyPanel);
    proxyPortField =
        new settings::LabeledEdit(QStringLiteral("Port:"), {10, 74, 100, 22}, proxyPanel);
    proxyPasswordField =
        new settings::LabeledEdit(QStringLiteral("Passwort:"), {120, 74, 100, 22}, proxyPanel);
    // The echo mode is what hides the text; the style sheet below only picks the character drawn
    // in its place.
    proxyPasswordField->setEchoMode(QLineEdit::Password);
    proxyPasswordField->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    for (settings::LabeledEdit* field :
         {uploadUserField, proxyUserField, proxyServerField, proxyPortField, proxyPasswordField}) {
        // A hint, not a value: saving settings stores these fields empty.
        field->setPlaceholderText(QStringLiteral("Coming soon ..."));
        // Qt shows a placeholder only while the text is empty, and read-only keeps the user from
        // typing over it.
        field->setReadOnly(true);
    }
    proxySaveButton = newFlatButton(proxyPanel, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                    gfx::arial(11), kDisabledFace, kOrange);
    proxyCancelButton = newFlatButton(proxyPanel, {120, 108, 100, 20}, QStringLiteral("Abbrechen"),
                                      gfx::arial(11), kDisabledFace, kButtonGrey);
    proxySaveButton->setEnabled(false);
    proxyCancelButton->setEnabled(false);
    proxyPanel->hide();
    // Where the announced account field was: the upload target, the one
    // thing an upload needs chosen.
    uploadUserField->hide();
    // The caption gets its own call, so that neither it nor the field shows under the chooser,
    // which takes the place of both: y 8 to 48, where the field ended (26 + 22).
    uploadUserField->EditLabel->hide();
    uploadTargetChooser = new settings::UploadTargetChooser(uploadPanel, {10, 8, 210, 40});
    // Would lie on the right end of uploadSettingsButton, both ending at x 249. Hidden, it leaves
    // that button its full width.
    proxyButton = newFlatButton(panel, {200, 201, 49, 21}, QStringLiteral("Proxy"), gfx::arial(11));
    proxyButton->hide();

    // Only prepared here, not started. A QTimer repeats by default, so once started it fires every
    // 1.5 seconds until it is stopped. The window owns it as its parent.
    savingLookTimer = new QTimer(this);
    savingLookTimer->setInterval(1500);
}
