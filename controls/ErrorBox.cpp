#include "controls/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <stdexcept>

namespace bildfang {

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

void setErrorBoxSink(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

void showErrorBox(const QString& message) {
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Bildfang"), message);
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
