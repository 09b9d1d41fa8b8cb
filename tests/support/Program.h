#pragma once
// The program as it starts: all six windows on a fake desktop. Mouse and
// timer helpers drive it as a user would.
#include "platform/fake/FakePlatform.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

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

    // A left-button drag on the overlay from `from` to `to` (screen positions).
    void drag(const QPoint& from, const QPoint& to);
    // Press, moves and release with the given buttons and modifiers.
    void mouse(QWidget* target, const QVector<QPoint>& path, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {});
};

// Lets the event loop run for `ms` milliseconds (timers fire).
void runEventsFor(int ms);
