/*
 * Asks currentSession() both for the platform object and for the early screen copy, which fit
 * together only if both get the same answer; anything but Wayland takes the X11 branch.
 */
#include "platform/Platform.h"
#include "platform/Session.h"
#include "platform/StartupCopy.h"
#include "platform/wayland/Screencopy.h"
#include "platform/wayland/WaylandPlatform.h"
#include "platform/x11/EarlyScreenCopy.h"
#include "platform/x11/X11Platform.h"

namespace platform {

std::unique_ptr<Platform> createNative() {
    if (currentSession() == Session::Wayland)
        return std::make_unique<WaylandPlatform>();
    return std::make_unique<X11Platform>();
}

void beginStartupScreenCopy() {
    if (currentSession() == Session::Wayland)
        startEarlyScreencopy();
    else
        startEarlyX11Copy();
}

} // namespace platform
