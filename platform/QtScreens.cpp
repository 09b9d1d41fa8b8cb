#include "platform/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QSize QtScreens::primaryScreenSize() const {
    return primaryScreenGeometry().size();
}

QRect QtScreens::primaryScreenGeometry() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect QtScreens::primaryAvailableGeometry() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Available geometry is relative to the virtual desktop; callers want it
    // relative to the primary screen's own top-left corner.
    return screen->availableGeometry().translated(-screen->geometry().topLeft());
}

QRect QtScreens::availableDesktop() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableVirtualGeometry() : QRect();
}

QRect QtScreens::virtualDesktop() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace platform
