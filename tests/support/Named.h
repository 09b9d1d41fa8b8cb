#pragma once
// A window's widget (or action, timer, half) found by its object name: the
// windows keep their widgets to themselves. A missing one fails the test
// instead of crashing it.
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

template <typename T> T* named(const QObject* scope, const char* name) {
    T* found = scope ? scope->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        throw std::logic_error(std::string("no object named ") + name);
    return found;
}

template <typename T, typename Owner>
T* named(const std::unique_ptr<Owner>& scope, const char* name) {
    return named<T>(scope.get(), name);
}
