/*
 * Draws a check box into an image and turns mouse and key input into toggles. The setters store a
 * value and ask for a repaint; render builds the picture from those fields and the hover and press
 * state, and paintEvent adds the focus mark on top. A press key goes through press, a mouse
 * release through its own handler, and both end in toggle, where user input changes checked_.
 */
#include "controls/FlatCheckBox.h"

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

namespace controls {

FlatCheckBox::FlatCheckBox(QWidget* parent) : QWidget(parent) {
    font_.name = QStringLiteral("arial");
    setFocusPolicy(Qt::TabFocus);
    installControlAccessibility();
    resize(101, 21);
}

void FlatCheckBox::setColor(gfx::ColorValue c) {
    color_ = c;
    update();
}

void FlatCheckBox::setColorBorder(gfx::ColorValue c) {
    colorBorder_ = c;
    update();
}

void FlatCheckBox::setColorChecked(gfx::ColorValue c) {
    colorChecked_ = c;
    update();
}

void FlatCheckBox::setFontHoverColor(gfx::ColorValue c) {
    fontHoverColor_ = c;
    update();
}

void FlatCheckBox::setHoverEffect(int value) {
    // Clamped before the cast, which would otherwise wrap: 200 becomes 127, not -56. A new value
    // shows from the next time the mouse enters, when enterEvent copies it into hoverShade_.
    hoverEffect_ = static_cast<std::int8_t>(std::clamp(value, -128, 127));
    update();
}

void FlatCheckBox::setChar(char c) {
    char_ = c;
    update();
}

void FlatCheckBox::setCharSet(SymbolSet set) {
    charSet_ = set;
    update();
}

void FlatCheckBox::setChecked(bool on) {
    checked_ = on;
    update();
}

void FlatCheckBox::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void FlatCheckBox::setCaptionFont(const gfx::Font& font) {
    font_ = font;
    update();
}

QImage FlatCheckBox::render() const {
    const int W = width(), H = height();
    const int a = std::min(W, H); // side of the box
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    gfx::Canvas canvas(image);
    canvas.font = font_;
    canvas.pen = {gfx::clBlack, 1};
    canvas.rectangle(0, 0, a, a);

    // Nearly one sine period over the box, so the upper half is lighter and the lower half darker.
    // With a = 21, row 5 gets 64 * sin(1.43), about 63; while pressed the sign turns and the face
    // looks sunk in.
    const auto wave = [a](int y) { return 64 * std::sin(6.0 * y / a); };
    for (int y = 1; y <= a - 2; ++y) {
        const int offset = roundEven(pressed_ ? -wave(y) : wave(y)) + hoverShade_;
        faceRow(canvas, 1, a - 2, y, offsetColor(color_, static_cast<std::int16_t>(offset)));
    }
    // Below 7 pixels no row is left for the inner field; a = 7 gives just row 3. Its shading
    // ignores pressed_, so only the rim around it inverts.
    if (a >= 7) {
        const gfx::ColorValue base = checked_ ? colorChecked_ : color_;
        for (int y = 3; y <= a - 4; ++y) {
            const int offset = roundEven(wave(y)) + hoverShade_;
            faceRow(canvas, 3, a - 4, y,
                    scaleColor(offsetColor(base, static_cast<std::int16_t>(offset)), 0.5f));
        }
    }

    canvas.brush.style = gfx::BrushStyle::Clear;
    if (!caption_.isEmpty()) {
        const int th = canvas.textHeight(caption_);
        // Tests the shade, not the mouse: with a hover effect of 0 the caption keeps its own
        // colour.
        if (hoverShade_ != 0)
            canvas.font.color = fontHoverColor_;
        canvas.textOut(a + 2, H / 2 - th / 2, caption_);
    }

    gfx::Font glyphFont;
    glyphFont.name =
        charSet_ == SymbolSet::Wingdings ? QStringLiteral("wingdings") : QStringLiteral("webdings");
    glyphFont.height = gfx::Font::heightForPoints(a - 7);
    glyphFont.color = colorChecked_;
    canvas.font = glyphFont;
    // Through unsigned char, so that codes above 127 stay Latin-1 characters where plain char is
    // signed.
    const QString glyph(QChar(static_cast<unsigned char>(char_)));
    if (checked_) {
        const int gw = canvas.textWidth(glyph), gh = canvas.textHeight(glyph);
        canvas.textOut(a / 2 - gw / 2, a / 2 - gh / 2, glyph);
    }
    return image;
}

void FlatCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, render());
    if (keyboardFocus_ && hasFocus())
        drawFocusMark(painter, rect());
}

void FlatCheckBox::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = focusCameByKeyboard(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void FlatCheckBox::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    update();
}

void FlatCheckBox::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    keyboardFocus_ = true;
    // The repeats of a held key are consumed here but do not toggle again.
    if (!event->isAutoRepeat())
        press();
}

void FlatCheckBox::press() {
    // A handler of clicked may delete the box, so the guard is checked before toggle touches a
    // member.
    QPointer<FlatCheckBox> self(this);
    emit clicked();
    if (self)
        toggle();
}

void FlatCheckBox::enterEvent(QEnterEvent*) {
    hoverShade_ = hoverEffect_;
    update();
}

void FlatCheckBox::leaveEvent(QEvent*) {
    hoverShade_ = 0;
    update();
}

void FlatCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftDown_ = true;
    pressed_ = true;
    update();
}

void FlatCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<FlatCheckBox> self(this);
    if (event->button() == Qt::LeftButton) {
        const bool clicked = leftDown_ && rect().contains(event->position().toPoint());
        leftDown_ = false;
        // The windows act on this first report, made while Checked still holds the old state.
        if (clicked)
            emit this->clicked();
        if (!self)
            return;
    }
    toggle();
}

void FlatCheckBox::toggle() {
    QPointer<FlatCheckBox> self(this);
    pressed_ = false;
    // The state changes before the signal, so a slot that reads checked() sees the new value. The
    // repaint waits behind the guard, as the slot may delete the box.
    checked_ = !checked_;
    emit toggled(checked_);
    if (self)
        update();
}

} // namespace controls
