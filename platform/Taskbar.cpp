#include "platform/Taskbar.h"

#include "platform/Platform.h"

#include <algorithm>

namespace platform {

int taskbarHeightFor(const QSize& screen, const QRect& available) {
    const QRect whole(QPoint(0, 0), screen);
    if (!available.isValid() || available.contains(whole))
        return -1;
    // What the panels take off the screen's height, wherever they lie. Taken
    // as the screen's height for a panel at the top, as a taskbar's top edge
    // would give it, every viewer would go to the top edge at its smallest
    // height on GNOME and Xfce, whose bars lie along the top.
    return std::max(screen.height() - available.height(), 0);
}

int taskbarHeight() {
    const Platform& p = current();
    return taskbarHeightFor(p.primaryScreenSize(), p.primaryAvailableGeometry());
}

} // namespace platform
