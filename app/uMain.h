#pragma once
// The main window: "Neu", "Abbrechen" and "Optionen" near the right edge of
// the primary screen. Closing it ends the program.
#include <QWidget>

class QLabel;
namespace controls {
class XButton;
class XPanel;
} // namespace controls

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    TfrmMain();

    controls::XPanel* P1;
    controls::XButton* btnNeu;
    controls::XButton* btnAbbrechen;
    controls::XButton* btnOptionen;
    QLabel* labelBezeichnung;

    void btnNeuclick(QObject* sender);
    void btnAbbrechenclick(QObject* sender);
    void btnOptionenclick(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void placeOnScreen();

    bool placedWithFrame_ = false;
};
