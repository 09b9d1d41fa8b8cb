/*
 * Keeps the options window, the run's shared settings::Options and the settings file in step. A
 * control the user changes writes into options_, whose changed signal runs showOptions, which sets
 * the controls from the state again. The file is read once, by loadSettings at the end of
 * construction, and written only by the save commands, which take the main options from options_
 * and the proxy values from their fields. The saving panel has two looks, one asking whether to
 * save and one offering the file commands; creating the file leads to the second, deleting it back
 * to the first.
 */
#include "options/OptionsWindow.h"
#include "options/UploadTargetChooser.h"

#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/RingPanel.h"
#include "options/LabeledEdit.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "settings/OptionRules.h"
#include "settings/SecretBox.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"

#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

#include <utility>

// The order matters. buildControls creates the widgets that wireHandlers connects, and its
// starting ticks are set while nothing is connected, so they can't overwrite options_.
// loadSettings comes last because it needs both the panel's size and the wiring.
OptionsWindow::OptionsWindow(settings::Options& options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      options_(options) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Esc does what the close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    buildControls();
    wireHandlers();
    showOptions();
    loadSettings();
}

void OptionsWindow::wireHandlers() {
    using bildfang::guarded;
    using controls::FlatButton;
    using controls::FlatCheckBox;
    // Run before a click toggles the box and after every toggle; the file is
    // made on the run that still sees the box unchecked.
    const auto enableSaving = guarded([this] { onEnableSavingClicked(); });
    connect(enableSavingBox_, &FlatCheckBox::clicked, this, enableSaving);
    connect(enableSavingBox_, &FlatCheckBox::toggled, this, enableSaving);
    connect(savingLookTimer_, &QTimer::timeout, this, &OptionsWindow::onSavingLookTimer);
    // A tick the user sets is an option changed; the model tells every control back.
    const std::pair<FlatCheckBox*, bool settings::OptionState::*> optionBoxes[] = {
        {clipboardBox_, &settings::OptionState::clipboard},
        {timestampBox_, &settings::OptionState::timestamp},
        {keepLocalCopyBox_, &settings::OptionState::keepLocalCopy},
        {openInBrowserBox_, &settings::OptionState::openInBrowser}};
    // The member pointer is copied into each lambda, since the loop variable is gone by the time a
    // box is toggled.
    for (const auto& [box, option] : optionBoxes)
        connect(box, &FlatCheckBox::toggled, this, [this, option = option](bool on) {
            options_.edit([&](settings::OptionState& s) { s.*option = on; });
        });
    connect(uploadTargetChooser_, &settings::UploadTargetChooser::chosenChanged, this,
            [this](const QString& name) {
                options_.edit([&](settings::OptionState& s) { s.uploadTarget = name; });
            });
    connect(&options_, &settings::Options::changed, this, &OptionsWindow::showOptions);
    const std::pair<FlatButton*, void (OptionsWindow::*)()> buttons[] = {
        {saveSettingsButton_, &OptionsWindow::onSaveSettingsClicked},
        {showFileButton_, &OptionsWindow::onShowFileClicked},
        {deleteSettingsButton_, &OptionsWindow::onDeleteSettingsClicked},
        {frameColorButton_, &OptionsWindow::onFrameColorClicked},
        {stampFontButton_, &OptionsWindow::onStampFontClicked},
        {uploadSettingsButton_, &OptionsWindow::onUploadSettingsClicked},
        {uploadSaveButton_, &OptionsWindow::onUploadSaveClicked},
        {uploadCancelButton_, &OptionsWindow::onUploadCancelClicked},
        {proxySaveButton_, &OptionsWindow::onProxySaveClicked}};
    // One row per button. The handler is copied into the lambda for the same reason as the option
    // above.
    for (const auto& [button, handler] : buttons)
        connect(button, &FlatButton::clicked, this,
                guarded([this, handler = handler] { (this->*handler)(); }));
}

// Worked out anew on each call, so it follows a change of settingsFolder.
QString OptionsWindow::settingsFile() const {
    return settings::settingsFileIn(settingsFolder);
}

// Filled by position, and all four are strings: a swapped pair would still compile and store
// values under the wrong keys.
settings::ProxyFields OptionsWindow::proxyFields() const {
    return {proxyUserField_->text(), proxyServerField_->text(), proxyPortField_->text(),
            proxyPasswordField_->text()};
}

// The stamp font has no control that displays it, so it is left out here.
void OptionsWindow::showOptions() {
    const settings::OptionState& s = options_.state();
    clipboardBox_->setChecked(s.clipboard);
    timestampBox_->setChecked(s.timestamp);
    // Face and border get the same colour, which makes the button a plain swatch.
    frameColorButton_->setColor(s.frameColor);
    frameColorButton_->setColorBorder(s.frameColor);
    keepLocalCopyBox_->setChecked(s.keepLocalCopy);
    openInBrowserBox_->setChecked(s.openInBrowser);
    uploadTargetChooser_->setChosen(s.uploadTarget);
}

// Works out the folder first, since everything after it depends on that path. Without a file the
// window stays in the look that asks about saving; with one it switches to the file commands
// before reading, so they are there even if reading fails.
void OptionsWindow::loadSettings() {
    productFolderName = settings::defaultProductFolderName();
    settingsFolderName = settings::defaultSettingsFolderName();
    settingsFolder = settings::composeSettingsFolder(platform::current().appDataFolder(),
                                                     productFolderName, settingsFolderName);
    // The window takes its size from the panel that fills it, 265 by 345.
    setFixedSize(panel_->width(), panel_->height());

    settings::removeLeftoverTemporaries(settingsFolder);
    const settings::IniFile ini(settingsFile());
    if (!ini.exists()) {
        // The other options keep what they have; the stamp font is the default one.
        options_.edit([](settings::OptionState& s) { s.stamp = settings::StampFont(); });
        return;
    }
    showSavingLook();
    // Said once, here: every later read quietly takes its default.
    if (const std::optional<QString> unreadable = ini.readError())
        bildfang::showErrorBox(*unreadable);
    // The current state goes in as the starting point for what the file holds.
    const settings::LoadedOptions loaded = settings::loadOptions(ini, options_.state());
    // Taken over before the error is reported, so the loaded state applies in either case.
    options_.setState(loaded.state);
    if (loaded.error)
        bildfang::showErrorBox(*loaded.error);
}

// Reached from loadSettings when a file exists, and from the timer after one was created. The box
// is unticked while hidden so that it starts empty if onDeleteSettingsClicked brings it back.
void OptionsWindow::showSavingLook() {
    enableSavingBox_->hide();
    enableSavingBox_->setChecked(false);
    savingQuestion_->hide();
    savingHint_->hide();
    saveSettingsButton_->show();
    showFileButton_->show();
    deleteSettingsButton_->show();
}

void OptionsWindow::onEnableSavingClicked() {
    // A left click reports twice, before and after the box toggles; the file
    // is made on the report that still sees the box unchecked.
    if (enableSavingBox_->checked())
        return;
    // Checked before anything is created, so the hint and the timer stay untouched on failure.
    if (settingsFolder.isEmpty())
        throw bildfang::FileError(
            "Der Ordner für Anwendungsdaten ist unbekannt; die Einstellungen können nicht "
            "gespeichert werden.");
    settings::createSettingsFile(settingsFolder);
    savingHint_->setText(settings::hintFileCreated());
    // Leaves the "created" hint on screen for 1500 ms before the buttons take its place.
    savingLookTimer_->start();
}

void OptionsWindow::onSavingLookTimer() {
    showSavingLook();
    // The timer repeats until stopped. Stopping comes last because unticking the box in
    // showSavingLook may report a toggle, on which onEnableSavingClicked would start the timer
    // again.
    savingLookTimer_->stop();
}

// The window closes only if the write reports true; the proxy panel is hidden either way. The
// SecretBox is there for the proxy password.
void OptionsWindow::onSaveSettingsClicked() {
    settings::IniFile ini(settingsFile());
    if (settings::writeMainAndProxySettings(
            ini, options_.state(), proxyFields(),
            settings::SecretBox(settings::SecretBox::defaultKeyFile())))
        hide();
    proxyPanel_->hide();
}

void OptionsWindow::onProxySaveClicked() {
    settings::IniFile ini(settingsFile());
    settings::writeProxySettings(ini, proxyFields(),
                                 settings::SecretBox(settings::SecretBox::defaultKeyFile()));
    proxyPanel_->hide();
}

void OptionsWindow::onShowFileClicked() {
    // A folder that is not there yet would leave the file manager with nothing to show.
    if (!QFileInfo(settingsFolder).isDir()) {
        bildfang::showErrorBox(QStringLiteral("Der Ordner „%1“ existiert nicht; es wurden noch "
                                              "keine Einstellungen gespeichert.")
                                   .arg(settingsFolder));
        return;
    }
    // Built beforehand and captured by value, because the callback may run after this handler has
    // returned. A refusal known at once comes as the false result instead.
    const QString message =
        QStringLiteral("Der Ordner „%1“ konnte nicht geöffnet werden: kein Dateimanager hat "
                       "ihn angenommen.")
            .arg(settingsFolder);
    if (!platform::current().openFolder(settingsFolder,
                                        [message] { bildfang::showErrorBox(message); }))
        bildfang::showErrorBox(message);
}

// Removes the whole product folder, not just the settings file, and then reverses showSavingLook.
// The options in memory stay as they are.
void OptionsWindow::onDeleteSettingsClicked() {
    const QString product =
        settings::productFolder(platform::current().appDataFolder(), productFolderName);
    // An empty path must not reach the deletion; the key file and the look are dealt with
    // regardless.
    if (!product.isEmpty())
        platform::current().deleteForGood(product);
    // Only the stored proxy password needed it, and that is gone now.
    settings::SecretBox::removeKeyFile(settings::SecretBox::defaultKeyFile());
    deleteSettingsButton_->hide();
    saveSettingsButton_->hide();
    showFileButton_->hide();
    enableSavingBox_->show();
    savingQuestion_->show();
    savingHint_->show();
    savingHint_->setText(settings::hintNotSaving());
    savingHint_->resize(138, savingHint_->height());
}

void OptionsWindow::onFrameColorClicked() {
    if (!frameColorDialog.execute(this))
        return;
    // The button isn't recoloured here: that happens in showOptions, through the changed signal.
    options_.edit([this](settings::OptionState& s) { s.frameColor = frameColorDialog.Color; });
}

void OptionsWindow::onStampFontClicked() {
    if (!stampFontDialog.execute(this))
        return;
    // The canvas gets the complete font, while the options keep only what stampFontOf takes from
    // it.
    emit snippetFontChosen(stampFontDialog.Font);
    const settings::StampFont stamp = settings::stampFontOf(stampFontDialog.Font);
    options_.edit([&stamp](settings::OptionState& s) { s.stamp = stamp; });
}

void OptionsWindow::onUploadSettingsClicked() {
    uploadTargetChooser_->refresh(); // a definition may have been added meanwhile
    uploadPanel_->show();
    uploadPanel_->raise();
    // The caption depends on whether a settings file exists now, so it is chosen at each opening.
    uploadSaveButton_->setCaption(
        settings::pickHostSaveCaption(settings::IniFile(settingsFile()).exists()));
}

// The ticks and the target went into options_ when they were changed, so only the writing is left
// to do.
void OptionsWindow::onUploadSaveClicked() {
    settings::IniFile ini(settingsFile());
    settings::writeUploadSettings(ini, options_.state());
    uploadPanel_->hide();
}

void OptionsWindow::onUploadCancelClicked() {
    uploadPanel_->hide();
}
