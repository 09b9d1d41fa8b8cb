#include "capture/ModeCapture.h"

#include "capture/LastRegion.h"
#include "platform/Platform.h"
#include "platform/Session.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// Logical pixels of the virtual desktop to desktop pixels, as the copy has them.
QRect toDesktopPixels(const QRect& logical, const QRect& desktop, double ratio) {
    const QRect r = logical.translated(-desktop.topLeft());
    return QRect(static_cast<int>(std::lround(r.x() * ratio)),
                 static_cast<int>(std::lround(r.y() * ratio)),
                 static_cast<int>(std::lround(r.width() * ratio)),
                 static_cast<int>(std::lround(r.height() * ratio)));
}

} // namespace

ModeInputs currentModeInputs(const ModeRequest& request) {
    platform::Platform& p = platform::current();
    const QRect desktop = p.virtualDesktop();
    const double ratio = p.devicePixelRatio();
    ModeInputs in;
    in.desktop = toDesktopPixels(desktop, desktop, ratio).size();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        in.screens.push_back(toDesktopPixels(primary->geometry(), desktop, ratio));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            in.screens.push_back(toDesktopPixels(screen->geometry(), desktop, ratio));
    const QPoint pointer = p.cursorPos() - desktop.topLeft();
    in.pointer = QPoint(static_cast<int>(std::floor(pointer.x() * ratio)),
                        static_cast<int>(std::floor(pointer.y() * ratio)));
    if (request.mode == CaptureMode::Window)
        in.window = p.activeWindowArea(request.withFrame);
    if (request.mode == CaptureMode::LastRegion)
        in.lastRegion = readLastRegion(lastRegionFile());
    return in;
}

ModeCapture captureByMode(const ModeRequest& request) {
    platform::Platform& p = platform::current();
    ModeCapture result;
    if (platform::currentSession() == platform::Session::Wayland) {
        // The compositor or portal hands over the whole desktop only, and
        // its scale is known once the picture is there.
        gfx::Bitmap whole = p.grabScreen();
        const ModeArea chosen = modeArea(request, currentModeInputs(request));
        result.area = chosen.area;
        result.problem = chosen.problem;
        if (chosen.problem == ModeArea::Problem::None)
            result.picture = chosen.area == QRect(QPoint(), whole.image().size())
                                 ? std::move(whole)
                                 : whole.copy(chosen.area);
        return result;
    }
    const ModeArea chosen = modeArea(request, currentModeInputs(request));
    result.area = chosen.area;
    result.problem = chosen.problem;
    if (chosen.problem == ModeArea::Problem::None)
        result.picture = p.grabScreenArea(chosen.area);
    return result;
}
