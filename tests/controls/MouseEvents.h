/*
 * Builds each event on the stack and sends it at once, so the control has handled it when the call
 * returns and a test can check the result directly. Positions may lie outside the control, which
 * lets a test release there.
 */
#pragma once
// Mouse events delivered straight to a control, as the window system would.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace mouse {

inline void enter(QWidget* w, QPoint at = {1, 1}) {
    QEnterEvent e(at, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
}

inline void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint at = {5, 5}, Qt::MouseButton button = Qt::LeftButton) {
    // The button counts as held during its own press.
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void release(QWidget* w, QPoint at = {5, 5}, Qt::MouseButton button = Qt::LeftButton) {
    // After the release no button is held any more.
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPoint at = {5, 5}, Qt::MouseButton button = Qt::LeftButton) {
    press(w, at, button);
    release(w, at, button);
}

inline void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // No button causes a move; the held ones are passed separately.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace mouse
