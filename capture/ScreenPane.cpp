/*
 * Fills one screen with a frameless window and passes on what the mouse does there. The surface
 * reports positions relative to itself; onDesktop moves them by the screen's origin before the
 * pane emits its own signals. Escape is passed on as a signal as well, so what a drag or a cancel
 * means is left to the receiver.
 */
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

ScreenPane::ScreenPane(QScreen* screen, const QRect& screenArea) : area_(screenArea) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Bildfang - Ausschnitt wählen"));
    surface_ = new MaskSurface(this, false);
    surface_->setGeometry(0, 0, area_.width(), area_.height());
    connect(surface_, &MaskSurface::pressed, this,
            [this](const MouseArgs& a) { emit pressed(onDesktop(a)); });
    connect(surface_, &MaskSurface::moved, this,
            [this](const MouseArgs& a) { emit moved(onDesktop(a)); });
    connect(surface_, &MaskSurface::released, this,
            [this](const MouseArgs& a) { emit released(onDesktop(a)); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &ScreenPane::escapePressed);
    coverScreen(this, screen, area_);
}

MouseArgs ScreenPane::onDesktop(const MouseArgs& args) const {
    MouseArgs moved = args;
    moved.screenPos = area_.topLeft() + args.pos;
    // args.devicePos is in device pixels already, so only the origin is scaled: with area_ at x
    // 1920 and a ratio of 1.5, device x 30 becomes 2880 + 30 = 2910.
    const double ratio = screenRatio();
    moved.screenDevicePos = QPoint(static_cast<int>(std::lround(area_.x() * ratio)),
                                   static_cast<int>(std::lround(area_.y() * ratio))) +
                            args.devicePos;
    return moved;
}
