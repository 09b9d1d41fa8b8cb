#include "controls/WindowFrame.h"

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
