#pragma once
// The options window. Its controls and fields hold the options for the whole
// run, and the owner of the windows hands them to the capture and the upload
// (optionState); while saving is
// switched on, its commands keep them in the settings file.
#include "gfx/Fonts.h"
#include "settings/OptionDialogs.h"
#include "settings/OptionState.h"

#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;
class QTimer;

namespace controls {
class FlatButton;
class FlatCheckBox;
class RingPanel;
} // namespace controls

namespace settings {
class LabeledEdit;
class UploadTargetChooser;
}

class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs loadSettings, which loads the settings file.
    explicit OptionsWindow(QWidget* parent = nullptr);

    QString productFolderName;
    QString settingsFolderName;
    QString settingsFolder;
    QString stampFontName;
    QString stampFontColor; // colour text
    std::uint8_t stampFontSize = 0;

    controls::RingPanel* panel;
    QLabel* generalHeading;
    controls::FlatCheckBox* clipboardBox;
    QLabel* clipboardLabel;
    controls::FlatCheckBox* timestampBox;
    controls::FlatButton* stampFontButton; // the "Aa" font button
    QLabel* frameColorLabel;
    controls::FlatButton* frameColorButton; // its colour is the frame colour
    QFrame* upperSeparator;
    QLabel* advancedHeading;
    QLabel* uploadHeading;
    controls::FlatButton* uploadSettingsButton;
    QFrame* lowerSeparator;
    controls::RingPanel* savingPanel;
    controls::FlatCheckBox* enableSavingBox;
    QLabel* savingQuestion;
    QLabel* savingHint;
    controls::FlatButton* saveSettingsButton;
    controls::FlatButton* showFileButton;
    controls::FlatButton* deleteSettingsButton;
    controls::RingPanel* uploadPanel;
    settings::LabeledEdit* uploadUserField; // hidden: the target chooser took its place
    settings::UploadTargetChooser* uploadTargetChooser;
    controls::FlatCheckBox* keepLocalCopyBox;
    controls::FlatCheckBox* openInBrowserBox;
    controls::FlatButton* uploadSaveButton;
    controls::FlatButton* uploadCancelButton;
    controls::RingPanel* proxyPanel;
    settings::LabeledEdit* proxyUserField;
    settings::LabeledEdit* proxyServerField;
    settings::LabeledEdit* proxyPortField;
    settings::LabeledEdit* proxyPasswordField;
    controls::FlatButton* proxySaveButton;
    controls::FlatButton* proxyCancelButton;
    controls::FlatButton* proxyButton;
    QTimer* savingLookTimer;
    settings::ColorDialog frameColorDialog;
    settings::FontDialog stampFontDialog;

    void loadSettings();
    // Switches the settings panel to its saving look.
    void showSavingLook();

    void onEnableSavingClicked(QObject* sender);
    void onSavingLookTimer();
    void onSaveSettingsClicked(QObject* sender);
    void onShowFileClicked(QObject* sender);
    void onDeleteSettingsClicked(QObject* sender);
    void onFrameColorClicked(QObject* sender);
    void onStampFontClicked(QObject* sender);
    void onUploadSettingsClicked(QObject* sender);
    void onUploadSaveClicked(QObject* sender);
    void onUploadCancelClicked(QObject* sender);
    void onProxySaveClicked(QObject* sender);

    // The file as this window tests and opens it: settingsFolder + "Settings.ini".
    QString settingsFile() const;
    // The options as the controls and fields hold them now.
    settings::OptionState optionState() const;
    settings::ProxyFields proxyFields() const;

signals:
    // The viewer's snippet canvas takes colour, size and name of this font,
    // and a clear brush, so its next stamp is drawn with them.
    void snippetFontChosen(const gfx::Font& font);

private:
    void buildControls();
    void wireHandlers();
    void applyOptionState(const settings::OptionState& state);
};
