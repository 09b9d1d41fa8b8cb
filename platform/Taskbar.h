#pragma once
// The panel a desktop reserves along a screen edge, as the viewer's placement
// needs it.
#include <QRect>
#include <QSize>

namespace platform {

// Pixels the panels take off the primary screen's height (a panel along the
// top or the bottom; 0 for panels at the sides only), -1 when there is none.
int taskbarHeight();
int taskbarHeightFor(const QSize& screen, const QRect& available);

} // namespace platform
