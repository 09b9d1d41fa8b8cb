#pragma once
// The program as it starts: all six windows on a fake desktop. Mouse and
// timer helpers drive it as a user would.
#include "settings/OptionState.h"
#include "tests/support/fake/FakePlatform.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;
class AppWindows;
class MainWindow;
class ErrorWindow;
class OptionsWindow;
class CaptureOverlay;
class ViewerWindow;
class SaveWindow;
struct InstallSettings;

class Program {
public:
    // Screens as for FakePlatform::setScreens; the first is the primary.
    explicit Program(const QVector<QRect>& screens = {QRect(0, 0, 1920, 1080)},
                     bool compositing = true);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    platform::FakePlatform& fake;
    QStringList errorBoxes; // messages the error box showed
    QStringList questions;  // yes-or-no questions asked, each answered with answerYes
    bool answerYes = true;
    AppWindows* windows;
    // The installation the windows read; a test may change it in place.
    InstallSettings& install();

    // A left-button drag on the overlay from `from` to `to` (screen positions).
    void drag(const QPoint& from, const QPoint& to);
    // Press, moves and release with the given buttons and modifiers.
    void mouse(QWidget* target, const QVector<QPoint>& path, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {});
};

// The windows of the program running now.
MainWindow* mainWindow();
ErrorWindow* errorWindow();
OptionsWindow* optionsWindow();
CaptureOverlay* captureOverlay();
ViewerWindow* viewerWindow();
SaveWindow* saveWindow();

// Sets one of the running program's options, as its box in the options window would.
void setOption(bool settings::OptionState::*option, bool on);
// The upload target by name, as the options window's chooser sets it.
void setUploadTarget(const QString& name);

// Lets the event loop run for `ms` milliseconds (timers fire).
void runEventsFor(int ms);
// Lets the event loop run until the save window's save under way (if any)
// is written and its outcome handled.
void waitForSave();
// A click on "Speichern" and the wait for its save.
void clickSave();
