#pragma once
// The button most windows build: placed, captioned, in one face and border
// colour, everything else as a new XButton has it. A window that wants a
// group, a switch or another highlight sets that on the result.
#include "controls/_Button.h"

#include <QRect>

namespace controls {

XButton* newFlatButton(QWidget* parent, const QRect& place, const QString& caption,
                       const gfx::Font& font, gfx::TColor color = gfx::clBtnFace,
                       gfx::TColor border = gfx::clBtnFace);

} // namespace controls
