#pragma once
// The main window: "Neu", "Abbrechen" and "Optionen" near the right edge of
// the primary screen. It says what the user asked for; closing it asks to end
// the program.
#include <QWidget>

class QLabel;
namespace controls {
class FlatButton;
class RingPanel;
} // namespace controls

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();

signals:
    void newCaptureRequested();
    void cancelCaptureRequested();
    void optionsRequested();
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeOnScreen();

    bool placedWithFrame_ = false;
    controls::RingPanel* panel_;
    controls::FlatButton* newCaptureButton_;
    controls::FlatButton* cancelCaptureButton_;
    controls::FlatButton* optionsButton_;
    QLabel* hintLabel_;
};
