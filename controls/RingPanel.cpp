/*
 * Draws a panel's face from its stored state: a rectangle, horizontal stripes in five nested
 * passes, then the caption on top. The setters only store a value and ask for a repaint, and
 * paintEvent() draws the whole image anew through render(). The random wave steps are drawn once,
 * in the constructor, so repeated repaints give the same stripes.
 */
#include "controls/RingPanel.h"

#include "controls/ControlAccessibility.h"
#include "controls/FaceRow.h"

#include <QPainter>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>

namespace controls {

namespace {

constexpr int kRings = 5;

// Seeded from the clock, as each run should look a little different; the
// counter keeps two panels made within one clock tick apart.
RingPanel::WaveSteps randomWaveSteps() {
    static std::atomic<unsigned> made{0};
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::mt19937 generator(static_cast<unsigned>(ticks) ^ (made.fetch_add(1) * 0x9E3779B9u));
    std::uniform_int_distribution<int> step(0, 999);
    RingPanel::WaveSteps steps{};
    // Steps run from 0 to 999 / 5000 = 0.1998 radians per row, so even the fastest wave needs more
    // than 31 rows for a full turn.
    for (float& s : steps)
        s = static_cast<float>(step(generator) / 5000.0);
    return steps;
}

} // namespace

RingPanel::RingPanel(QWidget* parent) : QWidget(parent), anchors_(new Anchors(this)) {
    font_.name = QStringLiteral("arial");
    installControlAccessibility();
    font_.height = gfx::Font::heightForPoints(12);
    waveSteps_ = randomWaveSteps();
    // Every pixel is drawn by render(); nothing behind it needs clearing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(301, 201);
}

void RingPanel::setColor(gfx::ColorValue c) {
    color_ = c;
    update();
}

void RingPanel::setCaptionPosition(Align pos) {
    captionPosition_ = pos;
    update();
}

void RingPanel::setCaptionColor(gfx::ColorValue c) {
    captionColor_ = c;
    update();
}

void RingPanel::setOverlay(bool on) {
    overlay_ = on;
    update();
}

void RingPanel::setCaptionFont(const gfx::Font& font) {
    font_ = font;
    update();
}

void RingPanel::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void RingPanel::setWaveSteps(const WaveSteps& steps) {
    waveSteps_ = steps;
    update();
}

QImage RingPanel::render() const {
    const int W = width(), H = height();
    QImage image(W, H, QImage::Format_RGB32);
    gfx::Canvas canvas(image);
    canvas.font = font_;
    canvas.pen = {gfx::clBlack, 1};
    canvas.brush = {color_, gfx::BrushStyle::Solid};
    canvas.rectangle(0, 0, W, H);

    // No caption, no band: an empty text has no height.
    const int tw = canvas.textWidth(caption_);
    const int th = caption_.isEmpty() ? 0 : canvas.textHeight(caption_);
    const QPoint captionAt = placeItem(captionPosition_, tw, th, W, H, 3, 0);

    // Each pass starts one pixel further in and paints over the inside of the one before, so the
    // edge keeps the lower offsets of the early rings. On a panel 301 wide, ring 0 runs from x 1
    // to 299 and ring 4 from 5 to 295.
    for (int ring = 0; ring < kRings; ++ring) {
        // Phases and sums stay in single precision: the stripes depend on it.
        WaveSteps phase;
        phase.fill(static_cast<float>(ring));
        for (int y = ring + 1; y <= H - 2 - ring; ++y) {
            float sum = 0;
            for (int k = 0; k < kWaveCount; ++k) {
                phase[k] += waveSteps_[k];
                sum = static_cast<float>(sum + 2 * std::cos(static_cast<double>(phase[k])));
            }
            // Twenty waves of amplitude 2 keep the sum between -40 and 40, and the offset between
            // -80 and 40. With all steps at 0.1, row 1 of ring 0 sums to about 39.8, which gives
            // 40 + 0 - 40 = 0.
            const auto offset = static_cast<std::int16_t>(roundEven(sum) + 10 * ring - 40);
            const bool band = captionAt.y() < y && y < captionAt.y() + th;
            faceRow(canvas, ring + 1, W - 2 - ring, y,
                    offsetColor(band ? captionColor_ : color_, offset));
        }
    }

    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.textOut(captionAt.x(), captionAt.y(), caption_);
    return image;
}

void RingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, render());
}

} // namespace controls
