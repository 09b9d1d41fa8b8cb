/*
 * Filters key events of the whole application and runs the matching action when they belong to one
 * window. Qt announces a key as ShortcutOverride before it delivers a KeyPress, and the filter
 * uses both. An access key is claimed in the first step and run in the second. A command's
 * shortcut is left to Qt in the first step and run here only if a key press still arrives.
 */
#include "view/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

QKeySequence sequenceOf(const QKeyEvent& key) {
    return QKeySequence(key.keyCombination());
}

} // namespace

MenuKeys::MenuKeys(QWidget* window, QList<QAction*> commands, QList<QAction*> accessKeys)
    : QObject(window), window_(window), commands_(std::move(commands)),
      accessKeys_(std::move(accessKeys)) {
    qApp->installEventFilter(this);
}

MenuKeys::~MenuKeys() {
    qApp->removeEventFilter(this);
}

QAction* MenuKeys::commandFor(const QKeyEvent& key) const {
    const QKeySequence pressed = sequenceOf(key);
    for (QAction* action : commands_) {
        // A disabled action is passed over, so a later enabled one with the same shortcut can
        // still match.
        if (!action->isEnabled())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (!shortcut.isEmpty() && shortcut.matches(pressed) == QKeySequence::ExactMatch)
                return action;
    }
    return nullptr;
}

QAction* MenuKeys::accessKeyFor(const QKeyEvent& key) const {
    // Alt must be the only modifier: Alt+Shift with the letter finds nothing here.
    if (key.modifiers() != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed = sequenceOf(key);
    for (QAction* action : accessKeys_)
        if (action->isEnabled() &&
            QKeySequence::mnemonic(action->text()).matches(pressed) == QKeySequence::ExactMatch)
            return action;
    return nullptr;
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    // The event may be seen at a widget or at the native window, so both are checked. A dialog is
    // a window of its own and keeps its keys.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* platformWindow = qobject_cast<QWindow*>(watched);
    const bool ours = widget ? widget->window() == window_
                             : platformWindow && platformWindow == window_->windowHandle();
    if (!ours)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (QAction* action = accessKeyFor(key)) {
        // Taken from the menu bar's mnemonics, which would step to the next
        // item with the same letter, and run here on the key press.
        if (type == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as a plain key press instead of
            // trying its shortcuts.
            event->accept();
            return true;
        }
        // A held key triggers once; its repeats are still swallowed.
        if (!key.isAutoRepeat())
            action->trigger();
        return true;
    }
    // A command's key reaches the key press only when a control claimed it
    // for itself; the command runs all the same.
    if (type == QEvent::KeyPress) {
        if (QAction* action = commandFor(key)) {
            action->trigger();
            return true;
        }
    }
    return false;
}
