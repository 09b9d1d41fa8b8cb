/*
 * Wraps Qt's event dispatch so that an exception leaving a handler ends in the error box and the
 * event counts as not handled.
 */
#include "app/Application.h"

#include "controls/ErrorBox.h"

namespace bildfang {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Bildfang"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorBox(describeCurrentException());
        return false;
    }
}

} // namespace bildfang
