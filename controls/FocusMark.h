#pragma once
// The keyboard focus on a painted control: a dotted rectangle inside its
// edge, over the face, which stays as it is. Shown, as desktops do, only once
// the keyboard is used: focus given by a click or by a window coming up is not marked.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRect>

namespace controls {

inline bool focusCameByKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// Space, Enter and Return, with no modifier but the keypad's.
inline bool isPressKey(const QKeyEvent& event) {
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier &&
           (event.key() == Qt::Key_Space || event.key() == Qt::Key_Return ||
            event.key() == Qt::Key_Enter);
}

inline void drawFocusMark(QPainter& painter, const QRect& control) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(control.adjusted(2, 2, -3, -3));
}

} // namespace controls
