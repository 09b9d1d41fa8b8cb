#pragma once
// The options window: shows and edits the options of the run (a
// settings::Options the owner of the windows hands it), loads them from the
// settings file at the start and, while saving is switched on, its commands
// keep them there.
#include "controls/OptionDialogs.h"
#include "gfx/Fonts.h"
#include "settings/Options.h"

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

class LabeledEdit;
namespace settings {
class UploadTargetChooser;
}

class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs loadSettings, which loads the settings file.
    explicit OptionsWindow(settings::Options& options, QWidget* parent = nullptr);

    QString productFolderName;
    QString settingsFolderName;
    QString settingsFolder;

    controls::ColorDialog frameColorDialog;
    controls::FontDialog stampFontDialog;

    void loadSettings();
    // Switches the settings panel to its saving look.
    void showSavingLook();

    void onEnableSavingClicked();
    void onSavingLookTimer();
    void onSaveSettingsClicked();
    void onShowFileClicked();
    void onDeleteSettingsClicked();
    void onFrameColorClicked();
    void onStampFontClicked();
    void onUploadSettingsClicked();
    void onUploadSaveClicked();
    void onUploadCancelClicked();
    void onProxySaveClicked();

    // The file as this window tests and opens it: settingsFolder + "Settings.ini".
    QString settingsFile() const;
    settings::ProxyFields proxyFields() const;

signals:
    // The viewer's snippet canvas takes colour, size and name of this font,
    // and a clear brush, so its next stamp is drawn with them.
    void snippetFontChosen(const gfx::Font& font);

private:
    void buildControls();
    void wireHandlers();
    // The controls show the options as they are now.
    void showOptions();

    settings::Options& options_;
    controls::RingPanel* panel_;
    QLabel* generalHeading_;
    controls::FlatCheckBox* clipboardBox_;
    QLabel* clipboardLabel_;
    controls::FlatCheckBox* timestampBox_;
    controls::FlatButton* stampFontButton_; // the "Aa" font button
    QLabel* frameColorLabel_;
    controls::FlatButton* frameColorButton_; // its colour is the frame colour
    QFrame* upperSeparator_;
    QLabel* advancedHeading_;
    QLabel* uploadHeading_;
    controls::FlatButton* uploadSettingsButton_;
    QFrame* lowerSeparator_;
    controls::RingPanel* savingPanel_;
    controls::FlatCheckBox* enableSavingBox_;
    QLabel* savingQuestion_;
    QLabel* savingHint_;
    controls::FlatButton* saveSettingsButton_;
    controls::FlatButton* showFileButton_;
    controls::FlatButton* deleteSettingsButton_;
    controls::RingPanel* uploadPanel_;
    LabeledEdit* uploadUserField_; // hidden: the target chooser took its place
    settings::UploadTargetChooser* uploadTargetChooser_;
    controls::FlatCheckBox* keepLocalCopyBox_;
    controls::FlatCheckBox* openInBrowserBox_;
    controls::FlatButton* uploadSaveButton_;
    controls::FlatButton* uploadCancelButton_;
    controls::RingPanel* proxyPanel_;
    LabeledEdit* proxyUserField_;
    LabeledEdit* proxyServerField_;
    LabeledEdit* proxyPortField_;
    LabeledEdit* proxyPasswordField_;
    controls::FlatButton* proxySaveButton_;
    controls::FlatButton* proxyCancelButton_;
    controls::FlatButton* proxyButton_;
    QTimer* savingLookTimer_;
};
