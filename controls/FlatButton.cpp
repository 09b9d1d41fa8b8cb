/*
 * Paints a shaded push button and turns mouse and key input into clicks. A left click and a press
 * key both go through press(), which emits clicked and then calls finishPress to settle the switch
 * state. Buttons under the same parent with the same group_ affect one another; they are looked up
 * among the parent's direct children each time, so no list has to be kept. Painting draws the
 * whole face anew from the fields.
 */
#include "controls/FlatButton.h"

#include "controls/ControlAccessibility.h"
#include "controls/FaceRow.h"
#include "controls/FocusMark.h"
#include "gfx/Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace controls {

namespace {
constexpr int kRings = 4;
} // namespace

FlatButton::FlatButton(QWidget* parent) : QWidget(parent) {
    font_.name = QStringLiteral("arial");
    bitmap_.setTransparent(true);
    // Tab only: a click must not take the focus from a text field.
    setFocusPolicy(Qt::TabFocus);
    installControlAccessibility();
    resize(101, 21);
}

void FlatButton::setHoverEffect(int value) {
    // The field has 8 bits: without the clamp 200 would wrap to -56 and darken the face instead of
    // lightening it.
    hoverEffect_ = static_cast<std::int8_t>(std::clamp(value, -128, 127));
}

void FlatButton::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void FlatButton::setCaptionPosition(Align pos) {
    captionPosition_ = pos;
    update();
}

void FlatButton::setColor(gfx::ColorValue c) {
    color_ = c;
    update();
}

void FlatButton::setColorBorder(gfx::ColorValue c) {
    colorBorder_ = c;
    update();
}

void FlatButton::setColorActive(gfx::ColorValue c) {
    colorActive_ = c;
}

void FlatButton::setFontHoverColor(gfx::ColorValue c) {
    fontHoverColor_ = c;
}

void FlatButton::setExclusive(bool on) {
    // The setting is spread over the siblings present now, this button among them; the assignment
    // after the loop serves a button without a parent.
    if (QWidget* parent = parentWidget()) {
        for (FlatButton* sibling : parent->findChildren<FlatButton*>(Qt::FindDirectChildrenOnly))
            if (sibling->group_ == group_) {
                sibling->exclusive_ = on;
                sibling->update();
            }
    }
    exclusive_ = on;
    update();
}

void FlatButton::setSwitch(bool on) {
    switch_ = on;
    update();
}

void FlatButton::setBitmap(const gfx::Bitmap& picture) {
    bitmap_ = picture;
    // Set again after the assignment, which replaces the whole bitmap.
    bitmap_.setTransparent(true);
    update();
}

void FlatButton::setBitmapPosition(Align pos) {
    bitmapPosition_ = pos;
    update();
}

void FlatButton::setCaptionFont(const gfx::Font& font) {
    font_ = font;
    update();
}

void FlatButton::click() {
    // Only the signal: unlike press(), this changes neither the switch state nor the siblings.
    emit clicked();
}

// Shades a row with one full sine wave over the height, light above and dark below, or the reverse
// when pressed or switched in. At height 21 the divisor is 18, so row 3 gets 32 * sin(60°),
// rounded to 28, and row 12 gets -28. Offset comes before scaling: a channel of 200 in ring 0, row
// 3, without shade, becomes 228, then 228 * 0.7, rounded to 160.
gfx::ColorValue FlatButton::rowColor(int ring, int y, int shade) const {
    const int divisor = height() - 3;
    // A button 3 pixels high has a single face row and no room for a wave: it is drawn flat.
    const double a = divisor > 0 ? 2 * std::numbers::pi * y / divisor : 0.0;
    const bool inverted = pressed_ || active_;
    const int wave = divisor <= 0 ? 0
                     : inverted   ? roundEven(32 * std::sin(a - std::numbers::pi))
                                  : roundEven(32 * std::sin(a));
    // Fits 16 bits easily: the wave stays within -32..32 and the shade within -128..127.
    const auto offset = static_cast<std::int16_t>(wave + shade);
    // A switched-in button held down falls through to the normal colour, still with the inverted
    // wave.
    if (active_ && !pressed_)
        return scaleColor(offsetColor(colorActive_, offset), static_cast<float>(0.5 + 0.2 * ring));
    return scaleColor(offsetColor(color_, offset), static_cast<float>(0.7 + 0.2 * ring));
}

QImage FlatButton::render() const {
    const int W = width(), H = height();
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    gfx::Canvas canvas(image);
    canvas.font = font_;
    if (mouseInside_)
        canvas.font.color = fontHoverColor_;
    const int shade = mouseInside_ ? hoverEffect_ : 0;

    canvas.pen = {gfx::clBlack, 1};
    canvas.brush = {colorBorder_, gfx::BrushStyle::Solid};
    canvas.rectangle(0, 0, W, H);

    // Each ring fills its whole rectangle and the next one covers all but a one-pixel frame of it,
    // so the order must run from outside in. At height 21 ring 0 takes rows 1 to 19 and ring 3
    // rows 4 to 16; rows 0 and 20 stay border.
    for (int ring = 0; ring < kRings; ++ring)
        for (int y = ring + 1; y <= H - 2 - ring; ++y) {
            faceRow(canvas, ring + 1, W - 2 - ring, y, rowColor(ring, y, shade));
        }

    // Picture and caption move one pixel right and down together, so the button looks pushed in.
    const int shift = pressed_ || active_ ? 1 : 0;
    if (!bitmap_.isEmpty()) {
        const QPoint at = placeItem(bitmapPosition_, bitmap_.width(), bitmap_.height(), W, H);
        canvas.draw(at.x() + shift, at.y() + shift, bitmap_);
    }
    if (!caption_.isEmpty()) {
        canvas.brush.style = gfx::BrushStyle::Clear;
        const QPoint at = placeItem(captionPosition_, canvas.textWidth(caption_),
                                    canvas.textHeight(caption_), W, H);
        canvas.textOut(at.x() + shift, at.y() + shift, caption_);
    }
    return image;
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, render());
    // Drawn on top here and not in render(), so the rendered image never contains the focus mark.
    if (keyboardFocus_ && hasFocus())
        drawFocusMark(painter, rect());
}

void FlatButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = focusCameByKeyboard(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void FlatButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    update();
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(*event)) {
        // The base class ignores the key, which lets it travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    keyboardFocus_ = true;
    // A key held down clicks once; its repeats are swallowed here and do not reach the parent.
    if (!event->isAutoRepeat())
        press();
}

void FlatButton::press() {
    // A click may close and delete the window this button is on.
    QPointer<FlatButton> self(this);
    emit clicked();
    if (self)
        finishPress();
}

void FlatButton::enterEvent(QEnterEvent*) {
    mouseInside_ = true;
    update();
}

void FlatButton::leaveEvent(QEvent*) {
    mouseInside_ = false;
    update();
}

void FlatButton::mousePressEvent(QMouseEvent* event) {
    // Any mouse button shows the face pressed, but only the left one prepares a click.
    if (event->button() == Qt::LeftButton)
        leftDown_ = true;
    pressed_ = true;
    update();
}

void FlatButton::setSwitchedIn(bool in) {
    // Switching in from code releases the group first, as a click does, but emits no clicked.
    // Switching out leaves the siblings alone.
    if (in)
        releaseSwitches();
    active_ = in;
    update();
}

void FlatButton::releaseSwitches() {
    if (QWidget* parent = parentWidget())
        for (FlatButton* sibling : parent->findChildren<FlatButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != this && sibling->group_ == group_ && sibling->exclusive_ &&
                sibling->switch_) {
                sibling->active_ = false;
                sibling->update();
            }
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A drag that leaves the button before the release gives no clicked signal.
        const bool clicked = leftDown_ && rect().contains(event->position().toPoint());
        leftDown_ = false;
        // The click is reported first, so its slots still see Active as it was before.
        if (clicked) {
            press();
            // press() has already run finishPress, and a second run would flip a switch straight
            // back. The button may also be deleted by now, so no member may be touched.
            return;
        }
    }
    finishPress();
}

void FlatButton::finishPress() {
    pressed_ = false;
    // Skips this button, so the flip below still sees its own old state: pressing a switch that is
    // in puts it out, and the group can end with none in.
    releaseSwitches();
    if (switch_)
        active_ = !active_;
    update();
}

FlatButton* newFlatButton(QWidget* parent, const QRect& place, const QString& caption,
                          const gfx::Font& font, gfx::ColorValue color, gfx::ColorValue border) {
    // The parent, if there is one, owns the button and deletes it.
    auto* button = new FlatButton(parent);
    button->setGeometry(place);
    button->setCaption(caption);
    button->setCaptionFont(font);
    button->setColor(color);
    button->setColorBorder(border);
    return button;
}

} // namespace controls
