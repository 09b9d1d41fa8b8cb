/*
 * Maps an integer range to a thumb place and back, and reports drags and clicks. The range setters
 * keep low_ below high_ and clamp position_ between them, while a press in switch mode sets the
 * range alone. render turns the position into pixels; dragPosition turns a pointer x into a
 * position. The mouse handlers share clickPending_: a press sets it, a move clears it, and a
 * release flips the position only while it is still set.
 */
#include "controls/FlatSlider.h"

#include "controls/ControlAccessibility.h"
#include "controls/FaceRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace controls {

namespace {

constexpr int kMinHeight = 9;
constexpr int kMinSliderWidth = 6;

std::uint8_t toByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The shading curve of body, track and thumb, depth 16, 32 and 64.
int shadeAt(int depth, int y, int H) {
    // Brightest near a sixth of the height, darkest a little past two thirds. For H = 21 and y =
    // 14 the cosine is -0.99, so the three depths give -16, -32 and -63. H must not be 0; render
    // raises the height first.
    return roundEven(depth * std::cos(1 - 6.0 * y / H));
}

} // namespace

FlatSlider::FlatSlider(QWidget* parent)
    : QWidget(parent), color_(scaleColor(gfx::clBtnFace, 0.75f)), anchors_(new Anchors(this)) {
    setFocusPolicy(Qt::NoFocus);
    installControlAccessibility();
    // Moves without a button held end a pending click too.
    setMouseTracking(true);
    resize(151, 21);
}

void FlatSlider::setLow(std::int32_t value) {
    // One below the largest integer, so that High can still lie above it.
    low_ = std::min(value, std::numeric_limits<std::int32_t>::max() - 1);
    // Low is settled first, then High, then the position, since std::clamp needs its bounds in
    // order. From 0..100 at 50, setLow(150) gives 150..151 at 150.
    high_ = std::max(low_ + 1, high_);
    position_ = std::clamp(position_, low_, high_);
    update();
}

void FlatSlider::setHigh(std::int32_t value) {
    // One above the smallest integer, so that high_ - 1 cannot overflow.
    high_ = std::max(value, std::numeric_limits<std::int32_t>::min() + 1);
    low_ = std::min(high_ - 1, low_);
    position_ = std::clamp(position_, low_, high_);
    update();
}

void FlatSlider::setPosition(std::int32_t value) {
    position_ = std::clamp(value, low_, high_);
    update();
}

void FlatSlider::setColor(gfx::ColorValue c) {
    color_ = c;
    update();
}

void FlatSlider::setColorSlider(gfx::ColorValue c) {
    colorSlider_ = c;
    update();
}

void FlatSlider::setColorBorder(gfx::ColorValue c) {
    colorBorder_ = c;
    update();
}

void FlatSlider::setColorTrack(gfx::ColorValue c) {
    colorTrack_ = c;
    update();
}

void FlatSlider::setHoverEffect(int value) {
    hoverEffect_ = static_cast<std::int8_t>(std::clamp(value, -128, 127));
    update();
}

void FlatSlider::setTracked(bool on) {
    tracked_ = on;
    update();
}

void FlatSlider::setSliderWidth(int value) {
    sliderWidth_ = std::max<std::uint8_t>(kMinSliderWidth, toByte(value));
    update();
}

void FlatSlider::setIndicators(int value) {
    indicators_ = static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
    update();
}

void FlatSlider::setBodyInset(int value) {
    bodyInset_ = toByte(std::min(height() / 2 - 3, value));
    update();
}

void FlatSlider::setTrackInset(int value) {
    trackInset_ = toByte(value);
    update();
}

std::int32_t FlatSlider::clamped(double value) const {
    // Clamped while still a double: a pointer far outside can give a value beyond 32 bits, and
    // converting that would be undefined.
    return static_cast<std::int32_t>(
        std::clamp(value, static_cast<double>(low_), static_cast<double>(high_)));
}

std::int32_t FlatSlider::dragPosition(int x) const {
    const int half = sliderWidth_ / 2;
    // A slider no wider than its thumb plus four pixels has no room to drag in:
    // the pointer then picks an end, Low up to x = half and High beyond.
    const int divisor = std::max(1, width() - 4 - 2 * half);
    // Taken in double because High - Low can exceed 32 bits. With 0..100, width 151 and a 21 pixel
    // thumb, half is 10 and the divisor 127, so x = 74 gives 50.4, thus 50, and x = 137 gives 100.
    const double range = static_cast<double>(high_) - low_;
    return clamped(low_ + std::nearbyint(range / divisor * (x - half)));
}

QImage FlatSlider::render() {
    if (height() < kMinHeight)
        resize(width(), kMinHeight);
    const int W = width(), H = height();
    // Fitted again on each paint because the height may have shrunk since setBodyInset; the
    // smaller value stays when the widget grows back.
    bodyInset_ = toByte(std::min<int>(H / 2 - 3, bodyInset_));
    const int BI = bodyInset_, TI = trackInset_;
    const int half = sliderWidth_ / 2;
    const int travel = W - 2 * half;
    const double range = static_cast<double>(high_) - low_;
    // Limited to the travel because a press in switch mode can leave the position outside 0..1: at
    // width 151 with a 21 pixel thumb, position 50 would give 6550 pixels and is cut to 131.
    const int offset = std::max(
        0, static_cast<int>(std::min<double>(
               travel, std::nearbyint(travel / range * (static_cast<double>(position_) - low_)))));
    const int centre = offset + half;

    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    gfx::Canvas canvas(image);
    const auto body = [&canvas, this](int x1, int y1, int x2, int y2) {
        canvas.pen = {gfx::clBlack, 1};
        canvas.brush = {colorBorder_, gfx::BrushStyle::Solid};
        canvas.rectangle(x1, y1, x2, y2);
    };
    const auto shade = [this, H](gfx::ColorValue base, int depth, int y) {
        return offsetColor(base, static_cast<std::int16_t>(shadeAt(depth, y, H) + hoverShade_));
    };

    body(0, BI, W, H - BI);
    for (int y = BI + 2; y <= H - 3 - BI; ++y)
        faceRow(canvas, 2, W - 3, y, shade(color_, 16, y));

    canvas.pen.color = colorBorder_;
    for (int k = 1; k < indicators_; ++k) {
        // Real division keeps the ticks from drifting: 151 / 8 is 18.875, so the seventh lies at
        // 132, where whole steps of 18 would end at 126.
        const int x = roundEven(static_cast<double>(W) / indicators_ * k);
        canvas.moveTo(x, BI + 3);
        canvas.lineTo(x, H - 4 - BI + 1);
    }

    if (tracked_)
        for (int y = TI + BI + 2; y <= H - 3 - TI - BI; ++y)
            faceRow(canvas, 2, centre - 1, y, shade(colorTrack_, 32, y));

    // Drawn last, so the thumb lies over ticks and track; body also sets the pen back to black
    // after the ticks changed it.
    body(centre - half, 0, centre + half, H);
    for (int y = 2; y <= H - 3; ++y)
        faceRow(canvas, centre - half + 2, centre + half - 3, y, shade(colorSlider_, 64, y));
    return image;
}

void FlatSlider::paintEvent(QPaintEvent*) {
    // Rendered before the painter opens, since render may resize the widget.
    const QImage image = render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void FlatSlider::enterEvent(QEnterEvent*) {
    hoverShade_ = hoverEffect_;
    update();
}

void FlatSlider::leaveEvent(QEvent*) {
    hoverShade_ = 0;
    update();
}

void FlatSlider::mouseMoveEvent(QMouseEvent* event) {
    clickPending_ = false;
    if (!(event->buttons() & Qt::LeftButton))
        return;
    position_ = dragPosition(event->position().toPoint().x());
    QPointer<FlatSlider> self(this);
    // Reported on every step, also when the position stays the same.
    emit valueChanged(position_);
    if (self)
        update();
}

void FlatSlider::mousePressEvent(QMouseEvent*) {
    if (switch_) {
        // Straight to 0..1; the position is not clamped, the next click sets it.
        low_ = 0;
        high_ = 1;
    }
    clickPending_ = true;
}

void FlatSlider::mouseReleaseEvent(QMouseEvent*) {
    if (!clickPending_)
        return;
    // One press, one flip: a second button let go in the same press does not flip again.
    clickPending_ = false;
    // A position other than 0 goes to 0: a switch first clicked at 50 flips to 0, then to 1.
    position_ = position_ == 0 ? 1 : 0;
    QPointer<FlatSlider> self(this);
    emit flipped(position_);
    if (self)
        update();
}

} // namespace controls
