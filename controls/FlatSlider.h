#pragma once
// The horizontal slider: a shaded body with tick lines, an optional filled
// track and a shaded thumb. Every drag step is reported (valueChanged); as a
// switch a click flips it between 0 and 1 (flipped). It never takes the
// keyboard focus.
#include "controls/Anchors.h"
#include "controls/ColorMath.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace controls {

class FlatSlider : public QWidget {
    Q_OBJECT
public:
    explicit FlatSlider(QWidget* parent = nullptr);

    // Low < High always: setting one pushes the other out of the way, and the
    // position is clamped into the new range.
    std::int32_t low() const { return low_; }
    void setLow(std::int32_t value);
    std::int32_t high() const { return high_; }
    void setHigh(std::int32_t value);
    std::int32_t position() const { return position_; }
    void setPosition(std::int32_t value);

    gfx::ColorValue color() const { return color_; }
    void setColor(gfx::ColorValue c);
    gfx::ColorValue colorSlider() const { return colorSlider_; }
    void setColorSlider(gfx::ColorValue c);
    // Fill under body and thumb, and the tick lines.
    gfx::ColorValue colorBorder() const { return colorBorder_; }
    void setColorBorder(gfx::ColorValue c);
    gfx::ColorValue colorTrack() const { return colorTrack_; }
    void setColorTrack(gfx::ColorValue c);
    // Brightness added to every row while the mouse is over the slider (clamped to -128..127).
    std::int8_t hoverEffect() const { return hoverEffect_; }
    void setHoverEffect(int value);
    bool tracked() const { return tracked_; }
    void setTracked(bool on);

    // Thumb width, at least 6 (and at most 255).
    std::uint8_t sliderWidth() const { return sliderWidth_; }
    void setSliderWidth(int value);
    // Equal divisions of the body: Indicators - 1 tick lines.
    std::uint16_t indicators() const { return indicators_; }
    void setIndicators(int value);
    // Gap above and below the body, at most height div 2 - 3.
    std::uint8_t bodyInset() const { return bodyInset_; }
    void setBodyInset(int value);
    std::uint8_t trackInset() const { return trackInset_; }
    void setTrackInset(int value);

    Qt::Edges anchors() const { return anchors_->edges(); }
    void setAnchors(Qt::Edges edges) { anchors_->setEdges(edges); }

    // Makes the slider a 0..1 switch from its next press on.
    bool isSwitch() const { return switch_; }
    void setSwitch(bool on) { switch_ = on; }

    std::int8_t hoverShade() const { return hoverShade_; }
    bool clickPending() const { return clickPending_; }

    // The slider as paintEvent shows it; what it leaves unpainted is transparent.
    // Not const: like every paint it first raises a height below 9 to 9 and
    // fits BodyInset to the height.
    QImage render();

signals:
    // On every mouse move with the left button held, with the new position
    // (also when it stays the same).
    void valueChanged(int position);
    // A click without a drag flipped the position between 0 and 1.
    void flipped(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int32_t clamped(double value) const;
    std::int32_t dragPosition(int x) const;

    std::int32_t low_ = 0;
    std::int32_t high_ = 100;
    std::int32_t position_ = 50;
    gfx::ColorValue color_;
    gfx::ColorValue colorSlider_ = gfx::clBtnFace;
    gfx::ColorValue colorBorder_ = gfx::clBtnFace;
    gfx::ColorValue colorTrack_ = gfx::clHighlight;
    std::int8_t hoverEffect_ = 0;
    bool tracked_ = false;
    std::uint8_t sliderWidth_ = 21;
    std::uint16_t indicators_ = 8;
    std::uint8_t bodyInset_ = 5;
    std::uint8_t trackInset_ = 1;
    Anchors* anchors_;
    bool switch_ = false;

    std::int8_t hoverShade_ = 0;
    bool clickPending_ = false;
};

} // namespace controls
