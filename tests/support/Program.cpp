/*
 * Starts the program's windows on a fake platform and sends them mouse events directly. The
 * constructor installs the fake, collects error boxes and questions in lists, then creates
 * AppWindows and publishes it through one shared pointer. The free functions reach the windows
 * through that pointer, so they need a living Program.
 */
#include "support/Program.h"
#include "support/Named.h"

#include "app/AppWindows.h"
#include "capture/CaptureOverlay.h"
#include "capture/MaskSurface.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/QuestionBox.h"
#include "platform/ProgramEnd.h"
#include "save/SaveWindow.h"
#include "settings/InstallSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

namespace {
// Set by Program's constructor and null again after its destructor. A test keeps one Program at a
// time, since a second would take this pointer over.
AppWindows* running = nullptr;
}

Program::Program(const QVector<QRect>& screens, bool compositing) : fake(platform::installFake()) {
    fake.setScreens(screens);
    fake.compositing = compositing;
    bildfang::setErrorBoxSink([this](const QString& message) { errorBoxes << message; });
    // answerYes is read at each question, so a test can change the answer between two of them.
    bildfang::setQuestionSink([this](const QString& question) {
        questions << question;
        return answerYes;
    });
    InstallSettings install;
    install.paintWaitMs = 300;
    platform::resetProgramEnding();
    windows = new AppWindows(install);
    running = windows;
    windows->showMainWindow();
}

Program::~Program() {
    running = nullptr;
    // The windows go first, while the sinks still record. The sinks hold `this`, so they must be
    // cleared before the object ends.
    delete windows;
    bildfang::setErrorBoxSink({});
    bildfang::setQuestionSink({});
}

InstallSettings& Program::install() {
    return windows->installSettings();
}

void setOption(bool settings::OptionState::*option, bool on) {
    running->options().edit([&](settings::OptionState& s) { s.*option = on; });
}

void setUploadTarget(const QString& name) {
    running->options().edit([&](settings::OptionState& s) { s.uploadTarget = name; });
}

MainWindow* mainWindow() {
    return running->mainWindow();
}
ErrorWindow* errorWindow() {
    return running->errorWindow();
}
OptionsWindow* optionsWindow() {
    return running->optionsWindow();
}
CaptureOverlay* captureOverlay() {
    return running->captureOverlay();
}
ViewerWindow* viewerWindow() {
    return running->viewerWindow();
}
SaveWindow* saveWindow() {
    return running->saveWindow();
}

// Needs at least one point in screen positions. A single point gives a press and a release with no
// move between them, which is a click.
void Program::mouse(QWidget* target, const QVector<QPoint>& path, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
    auto send = [&](QEvent::Type type, const QPoint& screen, Qt::MouseButton which,
                    Qt::MouseButtons held) {
        const QPointF local = target->mapFromGlobal(QPointF(screen));
        QMouseEvent event(type, local, QPointF(screen), which, held, modifiers);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, path.front(), button, button);
    for (int i = 1; i < path.size(); ++i)
        send(QEvent::MouseMove, path[i], Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
}

// The midpoint adds a move on the way: (10, 10) to (110, 70) passes (60, 40).
void Program::drag(const QPoint& from, const QPoint& to) {
    mouse(named<MaskSurface>(captureOverlay(), "surface"), {from, (from + to) / 2, to},
          Qt::LeftButton);
}

void runEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Has no time limit; it returns as soon as the window reports no save under way.
void waitForSave() {
    while (saveWindow()->saving())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void clickSave() {
    named<controls::FlatButton>(saveWindow(), "saveButton")->click();
    waitForSave();
}
