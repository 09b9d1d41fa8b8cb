#include "capture/ModeCapture.h"

#include "capture/LastRegion.h"
#include "platform/Platform.h"
#include "platform/Session.h"

ModeInputs currentModeInputs(const ModeRequest& request) {
    platform::Platform& p = platform::current();
    const platform::ScreenLayout layout = p.screenLayout();
    ModeInputs in;
    in.desktop = layout.desktop;
    in.screens = layout.screens;
    in.pointer = layout.pointer;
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
        ModeInputs in = currentModeInputs(request);
        // The compositor tells a program the pointer only over its own
        // windows, and we have none up: the primary screen it is.
        in.pointer = QPoint(-1, -1);
        const ModeArea chosen = modeArea(request, in);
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
