#include "platform/Taskbar.h"

#include "platform/Platform.h"

namespace platform {

int taskbarHeightFor(const QSize& screen, const QRect& available) {
    const QRect whole(QPoint(0, 0), screen);
    if (!available.isValid() || available.contains(whole))
        return -1;
    const bool bottomStrip = available.top() <= 0 && available.left() <= 0 &&
                             available.right() >= whole.right() &&
                             available.bottom() < whole.bottom();
    if (bottomStrip)
        return screen.height() - (available.bottom() + 1);
    return screen.height(); // a strip at the top or a side starts at the top edge
}

int taskbarHeight() {
    const Platform& p = current();
    return taskbarHeightFor(p.primaryScreenSize(), p.primaryAvailableGeometry());
}

} // namespace platform
