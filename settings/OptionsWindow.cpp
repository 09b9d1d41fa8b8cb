/*
 * Runs the options window, whose controls and stamp fields are themselves the store of the current
 * options. optionState and proxyFields gather them into plain values for the write functions, and
 * applyOptionState spreads a loaded state back over them. The settings panel has two looks, one
 * for saving switched off and one for a settings file that exists; creating and deleting that file
 * moves between them. Choices made in the dialogs change only the window until one of the save
 * commands writes them.
 */
#include "settings/OptionsWindow.h"

#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/RingPanel.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "settings/LabeledEdit.h"
#include "settings/OptionRules.h"
#include "settings/SecretBox.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "settings/UploadTargetChooser.h"

#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

// The order of the three calls at the end matters: the handlers are attached to controls that
// buildControls has to make first, and loadSettings reads and fills those same controls.
OptionsWindow::OptionsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Esc does what the close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    buildControls();
    wireHandlers();
    loadSettings();
}

void OptionsWindow::wireHandlers() {
    enableSavingBox->setOnClick([this](QObject* s) { onEnableSavingClicked(s); });
    connect(savingLookTimer, &QTimer::timeout, this, &OptionsWindow::onSavingLookTimer);
    saveSettingsButton->setOnClick([this](QObject* s) { onSaveSettingsClicked(s); });
    showFileButton->setOnClick([this](QObject* s) { onShowFileClicked(s); });
    deleteSettingsButton->setOnClick([this](QObject* s) { onDeleteSettingsClicked(s); });
    frameColorButton->setOnClick([this](QObject* s) { onFrameColorClicked(s); });
    stampFontButton->setOnClick([this](QObject* s) { onStampFontClicked(s); });
    uploadSettingsButton->setOnClick([this](QObject* s) { onUploadSettingsClicked(s); });
    uploadSaveButton->setOnClick([this](QObject* s) { onUploadSaveClicked(s); });
    uploadCancelButton->setOnClick([this](QObject* s) { onUploadCancelClicked(s); });
    proxySaveButton->setOnClick([this](QObject* s) { onProxySaveClicked(s); });
}

QString OptionsWindow::settingsFile() const {
    return settings::settingsFileIn(settingsFolder);
}

// The stamp's braces follow StampFont's field order: name, colour, size. Name and colour are both
// QString, so swapping them would still compile.
settings::OptionState OptionsWindow::optionState() const {
    settings::OptionState s;
    s.clipboard = clipboardBox->checked();
    s.timestamp = timestampBox->checked();
    s.frameColor = frameColorButton->color();
    s.stamp = {stampFontName, stampFontColor, stampFontSize};
    s.keepLocalCopy = keepLocalCopyBox->checked();
    s.openInBrowser = openInBrowserBox->checked();
    s.uploadTarget = uploadTargetChooser->chosen();
    return s;
}

// All four members are QString, so this order must match ProxyFields: user, server, port,
// password.
settings::ProxyFields OptionsWindow::proxyFields() const {
    return {proxyUserField->text(), proxyServerField->text(), proxyPortField->text(),
            proxyPasswordField->text()};
}

// Counterpart of optionState: an option added to one belongs in the other too, or a load and a
// later save would lose it. The frame colour is set twice because the button's face and border are
// separate; optionState reads back the face.
void OptionsWindow::applyOptionState(const settings::OptionState& s) {
    clipboardBox->setChecked(s.clipboard);
    timestampBox->setChecked(s.timestamp);
    frameColorButton->setColor(s.frameColor);
    frameColorButton->setColorBorder(s.frameColor);
    stampFontName = s.stamp.name;
    stampFontSize = s.stamp.size;
    stampFontColor = s.stamp.color;
    keepLocalCopyBox->setChecked(s.keepLocalCopy);
    openInBrowserBox->setChecked(s.openInBrowser);
    uploadTargetChooser->setChosen(s.uploadTarget);
}

// The folder must be composed before anything else touches the disk, since both the removal of
// leftovers and settingsFile() work on settingsFolder.
void OptionsWindow::loadSettings() {
    productFolderName = settings::defaultProductFolderName();
    settingsFolderName = settings::defaultSettingsFolderName();
    settingsFolder = settings::composeSettingsFolder(platform::current().appDataFolder(),
                                                     productFolderName, settingsFolderName);
    setFixedSize(panel->width(), panel->height());

    settings::removeLeftoverTemporaries(settingsFolder);
    const settings::IniFile ini(settingsFile());
    if (!ini.exists()) {
        // The controls keep their designed values; the stamp fields have none.
        const settings::StampFont fresh;
        // Without this the name and colour would stay empty and the size 0; they become "Arial",
        // "clRed" and 10.
        stampFontName = fresh.name;
        stampFontSize = fresh.size;
        stampFontColor = fresh.color;
        return;
    }
    showSavingLook();
    // Said once, here: every later read quietly takes its default.
    if (const std::optional<QString> unreadable = ini.readError())
        bildfang::showErrorBox(*unreadable);
    // The controls' present values go in as the base, so a frame colour that cannot be read leaves
    // the button's colour as it was. The state is applied before the error is shown because the
    // other options in it are valid.
    const settings::LoadedOptions loaded = settings::loadOptions(ini, optionState());
    applyOptionState(loaded.state);
    if (loaded.error)
        bildfang::showErrorBox(*loaded.error);
}

// Unchecking the hidden box prepares for a later deletion: when the box is shown again, the next
// click must find it unchecked, or onEnableSavingClicked would return without making a file.
void OptionsWindow::showSavingLook() {
    enableSavingBox->hide();
    enableSavingBox->setChecked(false);
    savingQuestion->hide();
    savingHint->hide();
    saveSettingsButton->show();
    showFileButton->show();
    deleteSettingsButton->show();
}

void OptionsWindow::onEnableSavingClicked(QObject*) {
    // A left click reports twice, before and after the box toggles; the file
    // is made on the report that still sees the box unchecked.
    if (enableSavingBox->checked())
        return;
    // Thrown before anything changes, so the panel keeps its look and the timer is not started.
    if (settingsFolder.isEmpty())
        throw bildfang::FileError(
            "Der Ordner für Anwendungsdaten ist unbekannt; die Einstellungen können nicht "
            "gespeichert werden.");
    settings::createSettingsFile(settingsFolder);
    savingHint->setText(settings::hintFileCreated());
    // The switch of looks is left to the timer because showSavingLook hides the hint; called here,
    // it would remove the message just set.
    savingLookTimer->start();
}

// Stopping the timer keeps a repeating one from firing again and bringing the saving look back
// after the settings were deleted.
void OptionsWindow::onSavingLookTimer() {
    showSavingLook();
    savingLookTimer->stop();
}

// The window hides only when the write reports success; with no settings file it stays open. The
// proxy panel closes in both cases, but an exception from the write leaves both as they are.
void OptionsWindow::onSaveSettingsClicked(QObject*) {
    settings::IniFile ini(settingsFile());
    if (settings::writeMainAndProxySettings(
            ini, optionState(), proxyFields(),
            settings::SecretBox(settings::SecretBox::defaultKeyFile())))
        hide();
    proxyPanel->hide();
}

// Without a settings file nothing is written and the panel still closes; the entries stay in their
// fields.
void OptionsWindow::onProxySaveClicked(QObject*) {
    settings::IniFile ini(settingsFile());
    settings::writeProxySettings(ini, proxyFields(),
                                 settings::SecretBox(settings::SecretBox::defaultKeyFile()));
    proxyPanel->hide();
}

void OptionsWindow::onShowFileClicked(QObject*) {
    // A folder that is not there yet would leave the file manager with nothing to show.
    if (!QFileInfo(settingsFolder).isDir()) {
        bildfang::showErrorBox(QStringLiteral("Der Ordner „%1“ existiert nicht; es wurden noch "
                                              "keine Einstellungen gespeichert.")
                                   .arg(settingsFolder));
        return;
    }
    const QString message =
        QStringLiteral("Der Ordner „%1“ konnte nicht geöffnet werden: kein Dateimanager hat "
                       "ihn angenommen.")
            .arg(settingsFolder);
    // Failure can arrive in two ways, as a false result or through the callback. The callback
    // holds its own copy of the message, so it does not depend on this function's locals if it
    // runs later.
    if (!platform::current().openFolder(settingsFolder,
                                        [message] { bildfang::showErrorBox(message); }))
        bildfang::showErrorBox(message);
}

// Removes the product folder, not just the settings file, then undoes showSavingLook. The option
// controls are not reset, so the current choices stay in force for this run.
void OptionsWindow::onDeleteSettingsClicked(QObject*) {
    const QString product =
        settings::productFolder(platform::current().appDataFolder(), productFolderName);
    if (!product.isEmpty())
        platform::current().deleteForGood(product);
    // Only the stored proxy password needed it, and that is gone now.
    settings::SecretBox::removeKeyFile(settings::SecretBox::defaultKeyFile());
    deleteSettingsButton->hide();
    saveSettingsButton->hide();
    showFileButton->hide();
    enableSavingBox->show();
    savingQuestion->show();
    savingHint->show();
    // The text is set anew because the hint may still say that the file was created.
    savingHint->setText(settings::hintNotSaving());
    savingHint->resize(138, savingHint->height());
}

void OptionsWindow::onFrameColorClicked(QObject*) {
    if (!frameColorDialog.Execute(this))
        return;
    frameColorButton->setColor(frameColorDialog.Color);
    frameColorButton->setColorBorder(frameColorDialog.Color);
}

// The signal carries the complete font, while the window keeps only the reduced stamp fields. A
// cancelled dialog changes neither.
void OptionsWindow::onStampFontClicked(QObject*) {
    if (!stampFontDialog.Execute(this))
        return;
    emit snippetFontChosen(stampFontDialog.Font);
    const settings::StampFont stamp = settings::stampFontOf(stampFontDialog.Font);
    stampFontColor = stamp.color;
    stampFontSize = stamp.size;
    stampFontName = stamp.name;
}

void OptionsWindow::onUploadSettingsClicked(QObject*) {
    uploadTargetChooser->refresh(); // a definition may have been added meanwhile
    uploadPanel->show();
    uploadPanel->raise();
    // Looked up at each opening, since the file may have been created or deleted since the last
    // one.
    uploadSaveButton->setCaption(
        settings::pickHostSaveCaption(settings::IniFile(settingsFile()).exists()));
}

// optionState returns all options, but only the upload keys are written, so unsaved changes to the
// main options stay out of the file. Without a file the button just closes the panel.
void OptionsWindow::onUploadSaveClicked(QObject*) {
    settings::IniFile ini(settingsFile());
    settings::writeUploadSettings(ini, optionState());
    uploadPanel->hide();
}

void OptionsWindow::onUploadCancelClicked(QObject*) {
    uploadPanel->hide();
}
