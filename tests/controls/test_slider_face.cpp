// The slider's body, ticks, track and thumb, against a model painted from the drawing rules.
#include "MouseEvents.h"
#include "controls/FlatSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace controls;
using namespace gfx;

namespace {

// The expected picture, painted with plain loops. Colours are stored through colorToRgb, so a
// named colour such as clBtnFace can be compared with a pixel read back from the image.
struct Model {
    int W, H;
    std::vector<std::optional<ColorValue>> pixels; // nullopt: left transparent

    Model(int w, int h) : W(w), H(h), pixels(static_cast<size_t>(w * h)) {}
    // Anything outside the picture is dropped, so callers need not clip.
    void set(int x, int y, ColorValue c) {
        if (x >= 0 && y >= 0 && x < W && y < H)
            pixels[static_cast<size_t>(y * W + x)] = colorToRgb(c);
    }
    void span(int x1, int x2, int y, ColorValue c) { // both ends included
        for (int x = x1; x <= x2; ++x)
            set(x, y, c);
    }
    void box(int x1, int y1, int x2, int y2, ColorValue fill) { // half-open, black outline
        for (int y = y1; y < y2; ++y)
            span(x1, x2 - 1, y, y == y1 || y == y2 - 1 ? clBlack : fill);
        for (int y = y1; y < y2; ++y) {
            set(x1, y, clBlack);
            set(x2 - 1, y, clBlack);
        }
    }
};

// One slider setup, by default the tone slider at position 100. The "defaults" case fills it by
// position in a brace list, so the order of the fields matters.
struct SliderLook {
    int W = 249, H = 21;
    int low = -255, high = 255, position = 100;
    int sliderWidth = 20, indicators = 2, bodyInset = 5, trackInset = 1;
    bool tracked = false;
    int shade = 0;
    ColorValue color = clGray, colorSlider = clBtnFace, colorBorder = clBtnFace,
               colorTrack = clHighlight;
};

// One cosine over the full control height, shared by body, track and thumb, which differ in depth
// alone. With H = 21 and depth 16, row 10 gives 16 * cos(1 - 60 / 21) = -4.5, rounded to -5. The
// brightest point lies at a sixth of the height.
int curve(int depth, int y, int H) {
    return static_cast<int>(std::nearbyint(depth * std::cos(1 - 6.0 * y / H)));
}

ColorValue shaded(ColorValue base, int depth, int y, const SliderLook& s) {
    return offsetColor(base, static_cast<std::int16_t>(curve(depth, y, s.H) + s.shade));
}

// For the default look: half = 10, travel = 229, 229 / 510 * 355 = 159.4, rounded to 159, plus 10
// = 169. An odd width loses a pixel, so 21 is treated as 20. Clamping happens in double, before
// the cast to int, so a far-off position cannot overflow it.
int thumbCentre(const SliderLook& s) {
    const int half = s.sliderWidth / 2, travel = s.W - 2 * half;
    const double p =
        std::nearbyint(static_cast<double>(travel) / (s.high - s.low) * (s.position - s.low));
    return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(travel))) + half;
}

// Paints from back to front: body, ticks, track, thumb. Later parts cover earlier ones, so a tick
// or the track's end under the thumb disappears, and the order must stay as it is.
Model paint(const SliderLook& s) {
    Model m(s.W, s.H);
    const int BI = s.bodyInset, TI = s.trackInset, half = s.sliderWidth / 2, c = thumbCentre(s);
    m.box(0, BI, s.W, s.H - BI, s.colorBorder);
    // Starts two rows in, which leaves the black outline and one line of border colour around the
    // shading. With H = 21 and an inset of 5 these are rows 7 to 13.
    for (int y = BI + 2; y <= s.H - 3 - BI; ++y)
        m.span(2, s.W - 3, y, shaded(s.color, 16, y, s));
    // Counts divisions, not lines: 2 gives one tick at 124, while 0 and 1 give none.
    for (int k = 1; k < s.indicators; ++k) {
        const int x = static_cast<int>(std::nearbyint(static_cast<double>(s.W) / s.indicators * k));
        for (int y = BI + 3; y <= s.H - 4 - BI; ++y)
            m.set(x, y, s.colorBorder);
    }
    if (s.tracked)
        for (int y = TI + BI + 2; y <= s.H - 3 - TI - BI; ++y)
            m.span(2, c - 1, y, shaded(s.colorTrack, 32, y, s));
    // The thumb ignores the body inset and takes the full height; at centre 169 it covers columns
    // 159 to 178.
    m.box(c - half, 0, c + half, s.H, s.colorBorder);
    for (int y = 2; y <= s.H - 3; ++y)
        m.span(c - half + 2, c + half - 3, y, shaded(s.colorSlider, 64, y, s));
    return m;
}

// The range goes in before the position, or -255 would be clamped to 0, and the size before the
// inset, since an inset of 8 needs more than the default height of 21, which allows 7. Thumb,
// border and track colours are not passed on, so SliderLook must name the slider's own defaults.
void configure(FlatSlider& slider, const SliderLook& s) {
    slider.resize(s.W, s.H);
    slider.setHigh(s.high);
    slider.setLow(s.low);
    slider.setPosition(s.position);
    slider.setSliderWidth(s.sliderWidth);
    slider.setIndicators(s.indicators);
    slider.setBodyInset(s.bodyInset);
    slider.setTrackInset(s.trackInset);
    slider.setTracked(s.tracked);
    slider.setColor(s.color);
    slider.setHoverEffect(s.shade);
    // The hover shade takes effect once the pointer has entered.
    if (s.shade)
        mouse::enter(&slider);
}

void expectModel(const QImage& image, const Model& m) {
    ASSERT_EQ(image.size(), QSize(m.W, m.H));
    int wrong = 0;
    for (int y = 0; y < m.H; ++y)
        for (int x = 0; x < m.W; ++x) {
            const auto& want = m.pixels[static_cast<size_t>(y * m.W + x)];
            const QRgb got = image.pixel(x, y);
            // A painted pixel must be fully opaque and of the exact colour, an unpainted one fully
            // transparent.
            const bool ok =
                want ? qAlpha(got) == 255 && fromQColor(QColor(got)) == *want : qAlpha(got) == 0;
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                              << " instead of " << (want ? *want : -1);
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(SliderFace, BodyTicksTrackAndThumb) {
    struct Case {
        const char* name;
        SliderLook setup;
        int centre;
    };
    SliderLook tracked;
    tracked.tracked = true;
    SliderLook atLow, atHigh, hovered, defaults, twelve;
    atLow.position = -255;
    atHigh.position = 255;
    hovered.tracked = true;
    hovered.shade = 40;
    defaults = {151, 21, 0, 100, 50, 21, 8, 5, 1, false, 0, scaleColor(clBtnFace, 0.75f)};
    twelve = tracked;
    twelve.H = 30;
    twelve.bodyInset = 8;
    twelve.trackInset = 3;
    twelve.indicators = 3;
    const Case cases[] = {
        {"position 100", SliderLook{}, 169},
        {"tracked", tracked, 169},
        {"at Low", atLow, 10},
        {"at High", atHigh, 239},
        {"hovered", hovered, 169},
        {"defaults", defaults, 76},
        {"taller, three divisions", twelve, 169},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the model against centres worked out by hand, so that model and slider cannot
        // agree on a shared mistake.
        EXPECT_EQ(thumbCentre(c.setup), c.centre);
        FlatSlider slider;
        configure(slider, c.setup);
        expectModel(slider.render(), paint(c.setup));
    }
}

TEST(SliderFace, TickLinesOnlyFromTwoDivisionsOn) {
    for (int indicators : {0, 1, 2}) {
        SliderLook s;
        s.indicators = indicators;
        s.position = 255; // thumb out of the way; 249 / 2 = 124.5 rounds to 124
        FlatSlider slider;
        configure(slider, s);
        const QImage image = slider.render();
        // Row 10 lies within the tick's rows 8 to 12; without a tick the pixel shows the shaded
        // body colour.
        const bool tick = fromQColor(QColor(image.pixel(124, 10))) == colorToRgb(clBtnFace);
        EXPECT_EQ(tick, indicators == 2) << indicators;
    }
}

TEST(SliderFace, ALowHeightIsRaisedToNineAndTheBodyInsetFitted) {
    FlatSlider slider;
    slider.resize(151, 5);
    EXPECT_EQ(slider.height(), 5);
    // The resize alone keeps the height of 5; rendering raises it to 9 and cuts the inset to 9 / 2
    // - 3 = 1.
    const QImage image = slider.render();
    EXPECT_EQ(slider.height(), 9);
    EXPECT_EQ(image.height(), 9);
    EXPECT_EQ(slider.bodyInset(), 1);

    slider.resize(151, 21);
    // Set again because the render above lowered the stored inset. At height 13 the limit is 13 /
    // 2 - 3 = 3.
    slider.setBodyInset(5);
    slider.resize(151, 13);
    slider.render();
    EXPECT_EQ(slider.bodyInset(), 3);
}
