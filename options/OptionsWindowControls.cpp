// The options window's controls: places, sizes, texts and looks.
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"
#include "options/LabeledEdit.h"
#include "options/OptionsWindow.h"
#include "options/UploadTargetChooser.h"
#include "settings/OptionRules.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {

using controls::FlatCheckBox;
using controls::newFlatButton;
using controls::RingPanel;

// These have a zero top byte, so colorToRgb passes them through unchanged.
constexpr gfx::ColorValue kPanelGrey = gfx::rgb(216, 216, 216);
constexpr gfx::ColorValue kDarkGrey = gfx::rgb(75, 75, 75);
constexpr gfx::ColorValue kButtonGrey = gfx::rgb(134, 134, 134);
// Given to the buttons that store something. Red sits in the low byte, so the value is 0x000080FF.
constexpr gfx::ColorValue kOrange = gfx::rgb(255, 128, 0);
constexpr gfx::ColorValue kDisabledFace = gfx::rgb(78, 78, 78);

// Shared look of the window's four panels. The caption font is the same for each; only place and
// colours differ.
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

// Shared look of the tick boxes. The checked value passed in is only a start: for the four option
// boxes showOptions replaces it with the stored state.
FlatCheckBox* flatCheckbox(QWidget* parent, const QRect& place, const QString& caption,
                           const gfx::Font& font, bool checked) {
    auto* box = new FlatCheckBox(parent);
    box->setGeometry(place);
    box->setCaption(caption);
    box->setCaptionFont(font);
    box->setChecked(checked);
    box->setColor(gfx::clBtnFace);
    box->setColorBorder(gfx::clBlack);
    box->setColorChecked(gfx::rgb(128, 255, 0));
    box->setFontHoverColor(gfx::clBlack);
    box->setHoverEffect(0);
    // In Webdings the letter "a" is a tick; gfx::translateSymbols maps it to U+2713.
    box->setChar('a');
    box->setCharSet(controls::SymbolSet::Webdings);
    return box;
}

// Takes a point rather than a rectangle, since the size follows from the text and the font.
QLabel* label(QWidget* parent, QPoint at, const QString& text, const gfx::Font& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(gfx::toQFont(font));
    QPalette palette = l->palette();
    // A QFont carries no colour, so the font's colour has to go in through the palette.
    palette.setColor(QPalette::WindowText, gfx::toQColor(font.color));
    l->setPalette(palette);
    l->move(at);
    // Must come after setFont, or the label would be measured in the wrong font.
    l->adjustSize();
    return l;
}

QFrame* separator(QWidget* parent, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setGeometry(place);
    // A QFrame without a frame shape paints nothing of its own; filling the background is what
    // makes the bar visible, as thick as the rectangle is high.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, gfx::toQColor(gfx::clSilver));
    line->setPalette(palette);
    return line;
}

} // namespace

// Creates each widget the other methods use, so it has to run before them, and once. Everything
// except the timer hangs below panel_, whose parent is the window, so Qt deletes the controls
// along with it. Siblings created later lie above earlier ones, which several overlapping places
// here rely on.
void OptionsWindow::buildControls() {
    setWindowTitle(QStringLiteral("Optionen"));
    // resolveFamily turns this name into DejaVu Sans.
    setFont(gfx::toQFont(gfx::Font{QStringLiteral("MS Sans Serif"), 11}));

    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold13 = gfx::arial(13, gfx::clWindowText, true);
    // Differs from the next font only in how black is given: clWindowText is system colour 8,
    // which resolves to the same rgb(0, 0, 0).
    const gfx::Font buttonBlack = gfx::arial(11, gfx::clBlack, true);
    const gfx::Font button = gfx::arial(11, gfx::clWindowText, true);
    const gfx::Font onDark = gfx::arial(11, gfx::clWhite);

    // Also fixes the size of the window, which loadSettings copies from it.
    panel_ = flatPanel(this, {0, 0, 265, 345}, kPanelGrey, gfx::clSilver);
    generalHeading_ = label(panel_, {16, 11}, QStringLiteral("Allgemeine Einstellungen:"), bold13);
    clipboardBox_ = flatCheckbox(panel_, {16, 36, 233, 22},
                                 QStringLiteral(" Ausschnitt immer in die"), text13, true);
    // Second line of the tick box's caption, directly below it: 36 + 22 = 58.
    clipboardLabel_ = label(panel_, {44, 58}, QStringLiteral("Zwischenablage kopieren"), text13);
    timestampBox_ = flatCheckbox(panel_, {16, 83, 233, 22},
                                 QStringLiteral(" Zeitstempel (Datum, Uhrzeit)"), text13, false);
    // Lies on the right end of the timestamp row. Both end at x 249 (16 + 233 and 227 + 22), and
    // the button is on top because it is created after the box.
    stampFontButton_ = newFlatButton(panel_, {227, 83, 22, 21}, QStringLiteral("Aa"), buttonBlack,
                                     kButtonGrey, kButtonGrey);
    frameColorLabel_ = label(panel_, {16, 116}, QStringLiteral("Rahmenfarbe:"), text13);
    // Silver is a placeholder until showOptions puts in the frame colour.
    frameColorButton_ =
        newFlatButton(panel_, {104, 115, 145, 18}, QString(), button, gfx::clSilver, gfx::clSilver);
    // Named whole: their captions are a symbol, a colour, or half of a label.
    clipboardBox_->setAccessibleName(
        QStringLiteral("Ausschnitt immer in die Zwischenablage kopieren"));
    stampFontButton_->setAccessibleName(QStringLiteral("Schrift des Zeitstempels"));
    frameColorButton_->setAccessibleName(QStringLiteral("Rahmenfarbe"));
    upperSeparator_ = separator(panel_, {16, 144, 233, 4});
    advancedHeading_ =
        label(panel_, {16, 152}, QStringLiteral("Erweiterte Einstellungen:"), bold13);
    uploadHeading_ = label(panel_, {16, 177}, QStringLiteral("ImageHack (Bild-Upload):"), bold13);
    uploadSettingsButton_ =
        newFlatButton(panel_, {16, 201, 233, 21}, QStringLiteral("Konto-/Upload-Einstellungen"),
                      buttonBlack, kButtonGrey, kButtonGrey);
    lowerSeparator_ = separator(panel_, {16, 231, 233, 4});

    // Holds both saving looks in the same space; its bottom edge at 242 + 95 = 337 leaves 8 pixels
    // to the panel's end.
    savingPanel_ = flatPanel(panel_, {16, 242, 233, 95}, kDarkGrey, gfx::clGray);
    enableSavingBox_ =
        flatCheckbox(savingPanel_, {8, 29, 57, 57}, QString(), gfx::arial(11), false);
    enableSavingBox_->setAccessibleName(QStringLiteral("Einstellungen speichern"));
    savingQuestion_ = label(savingPanel_, {8, 7}, QStringLiteral("Einstellungen speichern?"),
                            gfx::arial(16, gfx::clWhite));
    savingHint_ =
        label(savingPanel_, {72, 32}, settings::hintNotSaving(), gfx::arial(13, gfx::clWhite));
    savingHint_->setWordWrap(true);
    // label() sized the text before wrapping was on, so the width to wrap at is set here. 72 + 138
    // = 210 stays inside the panel's 233. onDeleteSettingsClicked uses the same 138.
    savingHint_->resize(138, 48);
    // The three file buttons are 21 high and 24 apart, at y 17, 41 and 65. They cover the
    // question, the box and the hint, so only one of the two groups may be visible.
    saveSettingsButton_ =
        newFlatButton(savingPanel_, {8, 17, 169, 21}, QStringLiteral("Einstellungen speichern"),
                      button, kOrange, kOrange);
    showFileButton_ =
        newFlatButton(savingPanel_, {8, 41, 169, 21}, QStringLiteral("Speicherdatei zeigen"),
                      button, kButtonGrey, kButtonGrey);
    deleteSettingsButton_ =
        newFlatButton(savingPanel_, {8, 65, 169, 21}, QStringLiteral("Speicherdatei löschen"),
                      button, kButtonGrey, kButtonGrey);
    // Starts in the look that asks about saving; showSavingLook swaps the groups once a file
    // exists.
    saveSettingsButton_->hide();
    showFileButton_->hide();
    deleteSettingsButton_->hide();

    // Lies over the lower part of panel while shown.
    uploadPanel_ = flatPanel(panel_, {16, 200, 233, 137}, kDarkGrey, gfx::clSilver);
    uploadUserField_ =
        new LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 210, 22}, uploadPanel_);
    keepLocalCopyBox_ = flatCheckbox(uploadPanel_, {10, 56, 94, 21},
                                     QStringLiteral("  lokal & online"), onDark, true);
    openInBrowserBox_ = flatCheckbox(uploadPanel_, {10, 80, 145, 21},
                                     QStringLiteral("  Bild im Browser öffnen"), onDark, false);
    // The two buttons span x 10 to 110 and 120 to 220, in line with the 210 pixels of the row
    // above.
    uploadSaveButton_ = newFlatButton(uploadPanel_, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                      button, kOrange, kOrange);
    uploadCancelButton_ =
        newFlatButton(uploadPanel_, {120, 108, 100, 20}, QStringLiteral("Abbrechen"), button,
                      kButtonGrey, kButtonGrey);
    // Opened by onUploadSettingsClicked, which also raises it above its siblings.
    uploadPanel_->hide();

    // Never shown: proxy support is announced, not built.
    proxyPanel_ = flatPanel(panel_, {16, 200, 233, 137}, kDarkGrey, gfx::clGray);
    proxyUserField_ =
        new LabeledEdit(QStringLiteral("Benutzername:"), {10, 26, 100, 22}, proxyPanel_);
    proxyServerField_ =
        new LabeledEdit(QStringLiteral("Proxyserver:"), {120, 26, 100, 22}, proxyPanel_);
    // The second row needs room for its labels: they start at 74 - 18 = 56, below the first row's
    // end at 26 + 22 = 48.
    proxyPortField_ = new LabeledEdit(QStringLiteral("Port:"), {10, 74, 100, 22}, proxyPanel_);
    proxyPasswordField_ =
        new LabeledEdit(QStringLiteral("Passwort:"), {120, 74, 100, 22}, proxyPanel_);
    // Changes only what is displayed; text() still returns the real characters to proxyFields().
    proxyPasswordField_->setEchoMode(QLineEdit::Password);
    proxyPasswordField_->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    for (LabeledEdit* field : {uploadUserField_, proxyUserField_, proxyServerField_,
                               proxyPortField_, proxyPasswordField_}) {
        // A hint, not a value: saving settings stores these fields empty.
        field->setPlaceholderText(QStringLiteral("Coming soon ..."));
        // Together with the placeholder, which text() doesn't return, this keeps the fields empty.
        field->setReadOnly(true);
    }
    proxySaveButton_ = newFlatButton(proxyPanel_, {10, 108, 100, 20}, QStringLiteral("Speichern"),
                                     gfx::arial(11), kDisabledFace, kOrange);
    proxyCancelButton_ =
        newFlatButton(proxyPanel_, {120, 108, 100, 20}, QStringLiteral("Abbrechen"), gfx::arial(11),
                      kDisabledFace, kButtonGrey);
    // A disabled button sends no clicks, so the handler wired to the save button isn't started
    // from here.
    proxySaveButton_->setEnabled(false);
    proxyCancelButton_->setEnabled(false);
    proxyPanel_->hide();
    // Where the announced account field was: the upload target, the one
    // thing an upload needs chosen.
    uploadUserField_->hide();
    // The label is a sibling of the field, not its child, so it has to be hidden separately.
    uploadUserField_->editLabel->hide();
    // Covers exactly the space of the hidden field and its label, from the label's top at 8 to the
    // field's bottom at 48.
    uploadTargetChooser_ = new settings::UploadTargetChooser(uploadPanel_, {10, 8, 210, 40});
    // Named here because the list at the end has no entry for it.
    uploadTargetChooser_->setObjectName(QStringLiteral("uploadTargetChooser"));
    // Would lie on the right end of the upload settings button, x 200 to 249, if it were shown.
    proxyButton_ =
        newFlatButton(panel_, {200, 201, 49, 21}, QStringLiteral("Proxy"), gfx::arial(11));
    proxyButton_->hide();

    savingLookTimer_ = new QTimer(this);
    // Not single-shot, so onSavingLookTimer has to stop it.
    savingLookTimer_->setInterval(1500);

    // Has to stay at the end: the list copies the pointers as they are now, and the members have
    // no value before their widget is created. A new control needs its own entry.
    controls::nameObjects({{panel_, "panel"},
                           {generalHeading_, "generalHeading"},
                           {clipboardBox_, "clipboardBox"},
                           {clipboardLabel_, "clipboardLabel"},
                           {timestampBox_, "timestampBox"},
                           {stampFontButton_, "stampFontButton"},
                           {frameColorLabel_, "frameColorLabel"},
                           {frameColorButton_, "frameColorButton"},
                           {upperSeparator_, "upperSeparator"},
                           {advancedHeading_, "advancedHeading"},
                           {uploadHeading_, "uploadHeading"},
                           {uploadSettingsButton_, "uploadSettingsButton"},
                           {lowerSeparator_, "lowerSeparator"},
                           {savingPanel_, "savingPanel"},
                           {enableSavingBox_, "enableSavingBox"},
                           {savingQuestion_, "savingQuestion"},
                           {savingHint_, "savingHint"},
                           {saveSettingsButton_, "saveSettingsButton"},
                           {showFileButton_, "showFileButton"},
                           {deleteSettingsButton_, "deleteSettingsButton"},
                           {uploadPanel_, "uploadPanel"},
                           {uploadUserField_, "uploadUserField"},
                           {keepLocalCopyBox_, "keepLocalCopyBox"},
                           {openInBrowserBox_, "openInBrowserBox"},
                           {uploadSaveButton_, "uploadSaveButton"},
                           {uploadCancelButton_, "uploadCancelButton"},
                           {proxyPanel_, "proxyPanel"},
                           {proxyUserField_, "proxyUserField"},
                           {proxyServerField_, "proxyServerField"},
                           {proxyPortField_, "proxyPortField"},
                           {proxyPasswordField_, "proxyPasswordField"},
                           {proxySaveButton_, "proxySaveButton"},
                           {proxyCancelButton_, "proxyCancelButton"},
                           {proxyButton_, "proxyButton"},
                           {savingLookTimer_, "savingLookTimer"}});
}
