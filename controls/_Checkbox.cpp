/*
 * Draws a checkbox with its caption and glyph as one image and turns mouse events into state
 * changes and calls of onClick_. Setters and event handlers change fields and ask for a repaint,
 * and render() derives the picture from those fields and the widget's size. A left click inside
 * the control reports twice, before and after checked_ flips, so a handler has to expect both
 * calls.
 */
#include "controls/_Checkbox.h"

#include "app/ErrorBox.h"
#include "controls/FaceRow.h"
#include "gfx/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace controls {

XCheckbox::XCheckbox(QWidget* parent) : QWidget(parent) {
    font_.name = QStringLiteral("arial");
    setFocusPolicy(Qt::NoFocus);
    resize(101, 21);
}

void XCheckbox::setColor(gfx::TColor c) {
    color_ = c;
    update();
}

void XCheckbox::setColorBorder(gfx::TColor c) {
    colorBorder_ = c;
    update();
}

void XCheckbox::setColorChecked(gfx::TColor c) {
    colorChecked_ = c;
    update();
}

void XCheckbox::setFontHoverColor(gfx::TColor c) {
    fontHoverColor_ = c;
    update();
}

void XCheckbox::setHoverEffect(int value) {
    // Clamped before the cast, so 200 becomes 127 instead of wrapping to -56.
    hoverEffect_ = static_cast<std::int8_t>(std::clamp(value, -128, 127));
    update();
}

void XCheckbox::setChar(char c) {
    char_ = c;
    update();
}

void XCheckbox::setCharSet(TCharSet set) {
    charSet_ = set;
    update();
}

void XCheckbox::setChecked(bool on) {
    checked_ = on;
    update();
}

void XCheckbox::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void XCheckbox::setCaptionFont(const gfx::Font& font) {
    font_ = font;
    update();
}

QImage XCheckbox::render() const {
    const int W = width(), H = height();
    const int a = std::min(W, H); // side of the box
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    gfx::Canvas canvas(image);
    canvas.font = font_;
    canvas.pen = {gfx::clBlack, 1};
    canvas.Rectangle(0, 0, a, a);

    // Not quite one full sine turn over the box. With a side of 21, row 5 gets 63 and row 19 gets
    // -48. Pressing negates the wave for the outer face, while the inner field keeps it as it is.
    const auto wave = [a](int y) { return 64 * std::sin(6.0 * y / a); };
    for (int y = 1; y <= a - 2; ++y) {
        const int offset = roundEven(pressed_ ? -wave(y) : wave(y)) + hoverShade_;
        faceRow(canvas, 1, a - 2, y, ColorOffset(color_, static_cast<std::int16_t>(offset)));
    }
    // The inner field runs from 3 to a - 4, so 7 is the smallest side that leaves a pixel for it.
    if (a >= 7) {
        const gfx::TColor base = checked_ ? colorChecked_ : color_;
        for (int y = 3; y <= a - 4; ++y) {
            const int offset = roundEven(wave(y)) + hoverShade_;
            faceRow(canvas, 3, a - 4, y, ColorScale(ColorOffset(base, static_cast<std::int16_t>(offset)), 0.5f));
        }
    }

    canvas.brush.style = gfx::BrushStyle::Clear;
    if (!caption_.isEmpty()) {
        const int th = canvas.TextHeight(caption_);
        // With a hover effect of 0 the caption keeps its own colour under the pointer too.
        if (hoverShade_ != 0)
            canvas.font.color = fontHoverColor_;
        canvas.TextOut(a + 2, H / 2 - th / 2, caption_);
    }

    gfx::Font glyphFont;
    glyphFont.name = charSet_ == TCharSet::Wingdings ? QStringLiteral("wingdings") : QStringLiteral("webdings");
    glyphFont.height = gfx::Font::heightForPoints(a - 7);
    glyphFont.color = colorChecked_;
    canvas.font = glyphFont;
    // Where char is signed, a code above 127 is negative; the cast brings it back to 128 to 255
    // before it becomes a character.
    const QString glyph(QChar(static_cast<unsigned char>(char_)));
    if (checked_) {
        const int gw = canvas.TextWidth(glyph), gh = canvas.TextHeight(glyph);
        canvas.TextOut(a / 2 - gw / 2, a / 2 - gh / 2, glyph);
    }
    return image;
}

void XCheckbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, render());
}

void XCheckbox::enterEvent(QEnterEvent*) {
    hoverShade_ = hoverEffect_;
    update();
}

void XCheckbox::leaveEvent(QEvent*) {
    hoverShade_ = 0;
    update();
}

void XCheckbox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftDown_ = true;
    pressed_ = true;
    update();
}

void XCheckbox::report() {
    // The lambda holds its own copy of the handler, which stays alive while it runs even if it
    // replaces onClick_ or deletes the checkbox.
    if (onClick_)
        bildfang::runGuarded([this, handler = onClick_] { handler(this); });
}

void XCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<XCheckbox> self(this);
    if (event->button() == Qt::LeftButton) {
        const bool clicked = leftDown_ && rect().contains(event->position().toPoint());
        leftDown_ = false;
        // The windows act on this first report, made while Checked still holds the old state.
        if (clicked)
            report();
        // The handler may have deleted the checkbox, and the lines below use its members.
        if (!self)
            return;
    }
    pressed_ = false;
    checked_ = !checked_;
    report();
    if (self)
        update();
}

} // namespace controls
