#include "controls/WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
QSize g_lastSeen;
}

QSize frameExtra(const QWidget* window) {
    if (window->isVisible()) {
        const QSize own = window->frameGeometry().size() - window->geometry().size();
        if (!own.isEmpty()) {
            g_lastSeen = own;
            return own;
        }
    }
    return g_lastSeen;
}

void moveFrameTo(QWidget* window, const QPoint& topLeft) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (!window->isVisible() || frame.size() == client.size()) {
        window->move(topLeft);
        return;
    }
    window->setGeometry(QRect(topLeft + (client.topLeft() - frame.topLeft()), client.size()));
}

void whenFramed(QWidget* window, void (*again)(QWidget*)) {
    QPointer<QWidget> guard(window);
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
