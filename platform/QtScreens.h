#pragma once
// The screens as Qt reports them, for the real platforms: the primary
// screen's rectangle and available area, and the virtual desktop.
#include "platform/Platform.h"

namespace platform {

class QtScreens : public Platform {
public:
    QSize primaryScreenSize() const override;
    QRect primaryScreenGeometry() const override;
    QRect primaryAvailableGeometry() const override;
    QRect availableDesktop() const override;
    QRect virtualDesktop() const override;
};

} // namespace platform
