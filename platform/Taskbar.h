#pragma once
// The panel a desktop reserves along a screen edge, as the viewer's placement
// needs it.
#include <QRect>
#include <QSize>

namespace platform {

// Pixels from the taskbar's top edge to the bottom of the primary screen: its
// height when it lies along the bottom, the screen height when it lies at the
// top or a side, -1 when there is none.
int taskbarHeight();
int taskbarHeightFor(const QSize& screen, const QRect& available);

} // namespace platform
