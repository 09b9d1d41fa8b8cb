#include "capture/ScreenPane.h"

#include "capture/MaskSurface.h"

#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <cmath>

void coverScreen(QWidget* window, QScreen* screen, const QRect& area) {
    window->setGeometry(area);
    window->winId(); // makes the native window, so that it can be given its screen
    if (window->windowHandle())
        window->windowHandle()->setScreen(screen);
    window->setWindowState(Qt::WindowFullScreen);
}

ScreenPane::ScreenPane(QScreen* screen, const QRect& screenArea) : area(screenArea) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Bildfang - Ausschnitt wählen"));
    surface = new MaskSurface(this, false);
    surface->setGeometry(0, 0, area.width(), area.height());
    const auto onDesktop = [this](const std::function<void(const MouseArgs&)>& handler) {
        return [this, &handler](const MouseArgs& args) {
            if (!handler)
                return;
            MouseArgs moved = args;
            moved.screenPos = area.topLeft() + args.pos;
            const double ratio = screenRatio();
            moved.screenDevicePos = QPoint(static_cast<int>(std::lround(area.x() * ratio)),
                                           static_cast<int>(std::lround(area.y() * ratio))) +
                                    args.devicePos;
            handler(moved);
        };
    };
    surface->onMouseDown = onDesktop(onPress);
    surface->onMouseMove = onDesktop(onMove);
    surface->onMouseUp = onDesktop(onRelease);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] {
        if (onEscape)
            onEscape();
    });
    coverScreen(this, screen, area);
}
