/*
 * Measures the frame around a window and places windows by it. frameMargins() supplies the margins
 * that the size, rectangle and placement helpers build on, and keeps each successful measurement
 * in g_lastSeen for windows whose frame is still unknown. The other functions show windows, bring
 * back minimised ones and repeat placement on timers.
 */
#include "controls/WindowFrame.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
QMargins g_lastSeen;
}

QMargins frameMargins(const QWidget* window) {
    // winId() creates the native window if there is none yet, so this also works before the first
    // show.
    if (const auto told = platform::current().frameMargins(window->winId())) {
        g_lastSeen = *told;
        return *told;
    }
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry(), client = window->geometry();
        // Equal rectangles say nothing about a frame, so their zero margins do not overwrite the
        // ones last seen.
        if (frame != client) {
            g_lastSeen = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                  frame.right() - client.right(), frame.bottom() - client.bottom());
            return g_lastSeen;
        }
    }
    return g_lastSeen;
}

QSize frameExtra(const QWidget* window) {
    const QMargins m = frameMargins(window);
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QRect outerRect(const QWidget* window) {
    return window->geometry().marginsAdded(frameMargins(window));
}

void moveFrameTo(QWidget* window, const QPoint& topLeft) {
    const QMargins m = frameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
}

void centreFrameIn(QWidget* window, const QRect& area) {
    // Placed at the origin, so its centre is the distance from corner to centre. An outer size of
    // 402 by 330 has its centre at (200, 164); in an area of 1000 by 800 at the origin the frame
    // goes to (299, 235).
    const QRect outer(QPoint(), window->size() + frameExtra(window));
    moveFrameTo(window, area.center() - outer.center());
}

QRect keptInside(const QRect& outer, const QRect& area) {
    if (area.isEmpty())
        return outer;
    QRect r = outer;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    // Left and top come last so that they win over right and bottom. For an area from 0 to 1023, a
    // rectangle 1200 wide is first moved to -176 and then back to 0.
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void whenFramed(QWidget* window, void (*again)(QWidget*)) {
    QPointer<QWidget> guard(window);
    // All three delays count from this call, so `again` may run three times; a window hidden or
    // destroyed meanwhile is skipped.
    for (int ms : {50, 200, 600}) {
        QTimer::singleShot(ms, window, [guard, again] {
            if (guard && guard->isVisible())
                again(guard);
        });
    }
}

Qt::WindowFlags closeBoxOnlyFlags() {
    // Customised: without it the window manager adds minimise and maximise.
    return Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void showToUser(QWidget* window) {
    window->setWindowState((window->windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                           Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// Undoes an iconify the window manager did although the window asked for no
// minimise function (openbox offers it to every window regardless).
class StayUnminimised : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window->isMinimized() &&
            window->isVisible())
            // After the manager has finished iconifying, not in the middle of it.
            QTimer::singleShot(0, window, [window] {
                // Asked again, as the window may have been restored or hidden since the event.
                if (window->isMinimized() && window->isVisible())
                    showToUser(window);
            });
        return false;
    }
};

} // namespace

void refuseMinimising(QWidget* window) {
    window->installEventFilter(new StayUnminimised(window));
}

bool seenByUser(const QWidget* window) {
    return window->isVisible() && !window->isMinimized();
}
