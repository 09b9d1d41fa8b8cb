#pragma once
// The options window. Its controls and fields hold the options for the whole
// run, and the capture and the upload read them there; while saving is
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
class XButton;
class XCheckbox;
class XPanel;
} // namespace controls

namespace settings {
class LabeledEdit;
}

class TfrmOptionen : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate, which loads the settings file.
    explicit TfrmOptionen(QWidget* parent = nullptr);

    QString productFolderName;
    QString settingsFolderName;
    QString settingsFolder;
    QString stampFontName;
    QString stampFontColor; // colour text
    std::uint8_t stampFontSize = 0;

    controls::XPanel* P1;
    QLabel* Label3;
    controls::XCheckbox* cbClipboard;
    QLabel* labelClipboard;
    controls::XCheckbox* cbTimestamp;
    controls::XButton* timerEinstellungenAktivieren; // the "Aa" font button
    QLabel* labelRahmenfarbeWaehlen;
    controls::XButton* pnRahmenfarbe; // its colour is the frame colour
    QFrame* pLine;
    QLabel* Label5;
    QLabel* Label2;
    controls::XButton* btnShowPHSettings;
    QFrame* Panel4;
    controls::XPanel* pGeneral;
    controls::XCheckbox* cbEinstellungenAktivieren;
    QLabel* labelEinstellungenFrage;
    QLabel* labelEinstellunenAnleitung;
    controls::XButton* btnSave;
    controls::XButton* btnShowFile;
    controls::XButton* btnDeleteSettings;
    controls::XPanel* pIckHost;
    settings::LabeledEdit* tfPickHostBenutzer;
    controls::XCheckbox* cbSpeicherart;
    controls::XCheckbox* cbBrowser;
    controls::XButton* btnPickHostSpeichern;
    controls::XButton* btnPickHostAbbrechen;
    controls::XPanel* p2proxy;
    settings::LabeledEdit* tfProxyBenutzerName;
    settings::LabeledEdit* tfProxyServer;
    settings::LabeledEdit* tfProxyPort;
    settings::LabeledEdit* tfProxyPasswort;
    controls::XButton* btnProxySpeichern;
    controls::XButton* btnAbbrechen;
    controls::XButton* btnProxyEinstellungen;
    QTimer* Timer1;
    settings::ColorDialog ColorDialog1;
    settings::FontDialog FontDialog1;

    void FormCreate();
    // Switches the settings panel to its saving look.
    void EinstellungenAktivieren();

    void cbEinstellungenAktivierenClick(QObject* sender);
    void Timer1Timer();
    void btnSaveclick(QObject* sender);
    void btnShowFileclick(QObject* sender);
    void btnDeleteSettingsclick(QObject* sender);
    void pnRahmenfarbeclick(QObject* sender);
    void timerEinstellungenAktivierenclick(QObject* sender);
    void btnShowPHSettingsclick(QObject* sender);
    void btnPickHostSpeichernclick(QObject* sender);
    void btnPickHostAbbrechenclick(QObject* sender);
    void btnProxySpeichernclick(QObject* sender);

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

// The one options window, made at start after the main and the error window.
// The instance is created at start with the other windows (app/Windows.h).
extern TfrmOptionen* frmOptionen;
