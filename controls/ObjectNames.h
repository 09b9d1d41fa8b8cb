#pragma once
// Names a window's widgets by their role: tests and inspection tools find
// them by these names, so a window need not show its widgets to anyone.
#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

namespace controls {

inline void nameObjects(std::initializer_list<std::pair<QObject*, const char*>> named) {
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
}

} // namespace controls
