#include "controls/FlatButton.h"

namespace controls {

XButton* newFlatButton(QWidget* parent, const QRect& place, const QString& caption,
                       const gfx::Font& font, gfx::TColor color, gfx::TColor border) {
    auto* button = new XButton(parent);
    button->setGeometry(place);
    button->setCaption(caption);
    button->setCaptionFont(font);
    button->setColor(color);
    button->setColorBorder(border);
    return button;
}

} // namespace controls
