/*
 * Keeps the options in the window's own controls and stamp fields, with the settings file as a
 * stored copy of them. Construction builds the controls, wires their clicks and then loads the
 * file if there is one. optionState and applyOptionState carry the options between the controls
 * and the plain struct that the settings functions take and return. The lower panel has two looks,
 * one offering to create the file and one with the commands for it. Each command opens the file
 * anew through settingsFile, so settingsFolder must be composed before any of them runs.
 */
#include "settings/uOptionen.h"

#include "app/ErrorBox.h"
#include "app/uCodes.h"
#include "controls/_Button.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "settings/LabeledEdit.h"
#include "settings/OptionRules.h"
#include "settings/SecretBox.h"
#include "settings/SettingsLocation.h"

#include <QLabel>
#include <QTimer>


TfrmOptionen::TfrmOptionen(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The order is fixed: the header gives the control pointers no value, so wireHandlers and
    // FormCreate may only use them once buildControls has made the controls.
    buildControls();
    wireHandlers();
    FormCreate();
}

void TfrmOptionen::wireHandlers() {
    cbEinstellungenAktivieren->setOnClick(
        [this](QObject* s) { cbEinstellungenAktivierenClick(s); });
    connect(Timer1, &QTimer::timeout, this, &TfrmOptionen::Timer1Timer);
    btnSave->setOnclick([this](QObject* s) { btnSaveclick(s); });
    btnShowFile->setOnclick([this](QObject* s) { btnShowFileclick(s); });
    btnDeleteSettings->setOnclick([this](QObject* s) { btnDeleteSettingsclick(s); });
    pnRahmenfarbe->setOnclick([this](QObject* s) { pnRahmenfarbeclick(s); });
    timerEinstellungenAktivieren->setOnclick(
        [this](QObject* s) { timerEinstellungenAktivierenclick(s); });
    btnShowPHSettings->setOnclick([this](QObject* s) { btnShowPHSettingsclick(s); });
    btnPickHostSpeichern->setOnclick([this](QObject* s) { btnPickHostSpeichernclick(s); });
    btnPickHostAbbrechen->setOnclick([this](QObject* s) { btnPickHostAbbrechenclick(s); });
    btnProxySpeichern->setOnclick([this](QObject* s) { btnProxySpeichernclick(s); });
}

QString TfrmOptionen::settingsFile() const {
    return settings::settingsFileIn(settingsFolder);
}

settings::OptionState TfrmOptionen::optionState() const {
    settings::OptionState s;
    s.clipboard = cbClipboard->checked();
    s.timestamp = cbTimestamp->checked();
    s.frameColor = pnRahmenfarbe->color();
    // Filled by position as name, colour text, size. Name and colour are both strings, so the
    // compiler would not notice them swapped.
    s.stamp = {stampFontName, stampFontColor, stampFontSize};
    s.keepLocalCopy = cbSpeicherart->checked();
    s.openInBrowser = cbBrowser->checked();
    return s;
}

settings::ProxyFields TfrmOptionen::proxyFields() const {
    // Also by position: user name, server, port, password, all four of them texts.
    return {tfProxyBenutzerName->text(), tfProxyServer->text(), tfProxyPort->text(),
            tfProxyPasswort->text()};
}

void TfrmOptionen::applyOptionState(const settings::OptionState& s) {
    cbClipboard->setChecked(s.clipboard);
    cbTimestamp->setChecked(s.timestamp);
    pnRahmenfarbe->setColor(s.frameColor);
    // The border is painted apart from the face, so both must change together. optionState reads
    // only the face back.
    pnRahmenfarbe->setColorBorder(s.frameColor);
    stampFontName = s.stamp.name;
    stampFontSize = s.stamp.size;
    stampFontColor = s.stamp.color;
    cbSpeicherart->setChecked(s.keepLocalCopy);
    cbBrowser->setChecked(s.openInBrowser);
}

void TfrmOptionen::FormCreate() {
    productFolderName = settings::defaultProductFolderName();
    settingsFolderName = settings::defaultSettingsFolderName();
    // Must come before the first settingsFile call below, which builds the path from this folder.
    settingsFolder = settings::composeSettingsFolder(GetSpecialFolder(CSIDL_APPDATA),
                                                     productFolderName, settingsFolderName);
    setFixedSize(P1->width(), P1->height());

    const settings::IniFile ini(settingsFile());
    if (!ini.exists()) {
        // The controls keep their designed values; the stamp fields have none.
        const settings::StampFont fresh;
        stampFontName = fresh.name;
        stampFontSize = fresh.size;
        stampFontColor = fresh.color;
        return;
    }
    EinstellungenAktivieren();
    // The designed values go in as the starting state; the stamp name is still empty and its size
    // 0 here.
    const settings::LoadedOptions loaded = settings::loadOptions(ini, optionState());
    applyOptionState(loaded.state);
    // An error comes beside a state, not instead of it, so the options are applied first and the
    // message follows.
    if (loaded.error)
        bildfang::showErrorBox(*loaded.error);
}

void TfrmOptionen::EinstellungenAktivieren() {
    cbEinstellungenAktivieren->hide();
    // Unticked while hidden, because btnDeleteSettingsclick shows the box again and its click
    // handler ignores a box that is checked.
    cbEinstellungenAktivieren->setChecked(false);
    labelEinstellungenFrage->hide();
    labelEinstellunenAnleitung->hide();
    btnSave->show();
    btnShowFile->show();
    btnDeleteSettings->show();
}

void TfrmOptionen::cbEinstellungenAktivierenClick(QObject*) {
    // A left click reports twice, before and after the box toggles; the file
    // is made on the report that still sees the box unchecked.
    if (cbEinstellungenAktivieren->checked())
        return;
    // Throwing here leaves no file made, the hint unchanged and Timer1 not started.
    if (settingsFolder.isEmpty())
        throw bildfang::FileError(
            "Der Ordner für Anwendungsdaten ist unbekannt; die Einstellungen können nicht "
            "gespeichert werden.");
    CreateSettingsFile(settingsFolder);
    // The hint stays readable until Timer1 fires and switches the panel.
    labelEinstellunenAnleitung->setText(settings::hintFileCreated());
    Timer1->start();
}

void TfrmOptionen::Timer1Timer() {
    EinstellungenAktivieren();
    // A QTimer repeats until stopped. Left running, it would bring the saving look back even after
    // the settings were deleted.
    Timer1->stop();
}

void TfrmOptionen::btnSaveclick(QObject*) {
    settings::IniFile ini(settingsFile());
    if (settings::writeMainSettings(ini, optionState()))
        hide();
    btnProxySpeichern->Click();
}

void TfrmOptionen::btnProxySpeichernclick(QObject*) {
    settings::IniFile ini(settingsFile());
    settings::writeProxySettings(ini, proxyFields(),
                                 settings::SecretBox(settings::SecretBox::defaultKeyFile()));
    p2proxy->hide();
}

void TfrmOptionen::btnShowFileclick(QObject*) {
    platform::current().openFolder(settingsFolder);
}

void TfrmOptionen::btnDeleteSettingsclick(QObject*) {
    // The whole product folder goes, not just the settings file. An empty path means there is
    // nothing to delete and must not reach DeleteFolder.
    const QString product =
        settings::productFolder(GetSpecialFolder(CSIDL_APPDATA), productFolderName);
    if (!product.isEmpty())
        DeleteFolder(product);
    // The reverse of EinstellungenAktivieren. The options themselves stay in the controls and
    // remain in force for this run.
    btnDeleteSettings->hide();
    btnSave->hide();
    btnShowFile->hide();
    cbEinstellungenAktivieren->show();
    labelEinstellungenFrage->show();
    labelEinstellunenAnleitung->show();
    labelEinstellunenAnleitung->setText(settings::hintNotSaving());
    labelEinstellunenAnleitung->resize(138, labelEinstellunenAnleitung->height());
}

void TfrmOptionen::pnRahmenfarbeclick(QObject*) {
    if (!ColorDialog1.Execute(this))
        return;
    pnRahmenfarbe->setColor(ColorDialog1.Color);
    pnRahmenfarbe->setColorBorder(ColorDialog1.Color);
}

void TfrmOptionen::timerEinstellungenAktivierenclick(QObject*) {
    if (!FontDialog1.Execute(this))
        return;
    // The listener gets the whole font, while the options keep only name, size and colour. Nothing
    // is stored until a save button is clicked.
    emit snippetFontChosen(FontDialog1.Font);
    const settings::StampFont stamp = settings::stampFontOf(FontDialog1.Font);
    stampFontColor = stamp.color;
    stampFontSize = stamp.size;
    stampFontName = stamp.name;
}

void TfrmOptionen::btnShowPHSettingsclick(QObject*) {
    pIckHost->show();
    pIckHost->raise();
    // Asked on each opening, since the file may have been created or deleted since the last one.
    btnPickHostSpeichern->setCaption(
        settings::pickHostSaveCaption(settings::IniFile(settingsFile()).exists()));
}

void TfrmOptionen::btnPickHostSpeichernclick(QObject*) {
    settings::IniFile ini(settingsFile());
    settings::writeUploadSettings(ini, optionState());
    pIckHost->hide();
}

void TfrmOptionen::btnPickHostAbbrechenclick(QObject*) {
    pIckHost->hide();
}
