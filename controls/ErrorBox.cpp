#include "controls/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>

namespace bildfang {

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> instance;
    return instance;
}
// The window a box belongs to: the active one, else one the user sees. A
// window manager keeps a box above the window it belongs to, so a box raised
// while the overlay covers the screen (a bad settings file at the start) is
// not hidden beneath it.
QWidget* boxOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            return window;
    return nullptr;
}

} // namespace

void setErrorBoxSink(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

void showErrorBox(const QString& message) {
    // Also where a box is not seen (a terminal, the journal, a test's log).
    qWarning("Bildfang: %s", qUtf8Printable(message));
    if (sink()) {
        sink()(message);
        return;
    }
    newErrorBox(message)->exec();
}

std::unique_ptr<QMessageBox> newErrorBox(const QString& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Bildfang"),
                                             wrappableText(message), QMessageBox::Ok, boxOwner());
    box->setTextFormat(Qt::PlainText);
    return box;
}

QString wrappableText(const QString& message) {
    constexpr QChar kBreak(0x200B); // zero-width space: a break, nothing to see
    constexpr int kLongestRun = 30;
    QString text;
    text.reserve(message.size() + message.size() / 8);
    int run = 0;
    for (const QChar c : message) {
        if (run >= kLongestRun && !c.isLowSurrogate() && !c.isMark()) {
            text += kBreak;
            run = 0;
        }
        text += c;
        run = c.isSpace() ? 0 : run + 1;
        if (c == u'/' || c == u'\\') {
            text += kBreak;
            run = 0;
        }
    }
    return text;
}

QString describeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}

} // namespace bildfang
