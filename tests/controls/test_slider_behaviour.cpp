// Setter rules, the drag mapping and the click flip of the slider.
#include "MouseEvents.h"
#include "controls/FlatSlider.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace controls;

namespace {

// The tone slider: -255..255, 249 wide, thumb 20.
void toneSlider(FlatSlider& s) {
    s.resize(249, 21);
    s.setLow(-255);
    s.setHigh(255);
    s.setSliderWidth(20);
    // Puts the thumb's centre at x 169: 229 pixels of travel / 510 * 355 = 159.4, rounded to 159,
    // plus half the thumb.
    s.setPosition(100);
}

} // namespace

// Low and High stay at least one apart: the setter called last wins and pushes the other end away,
// then the position is clamped into the new range. At the limits of int there is no room to push,
// so the value being set gives way by one instead.
TEST(SliderSetters, RangeWidthInsetAndIndicatorRules) {
    struct Case {
        const char* name;
        std::function<void(FlatSlider&)> act;
        int low, high, position;
    } cases[] = {
        {"Low above High",
         [](FlatSlider& s) {
             s.setHigh(20);
             s.setPosition(10);
             // High 20 is pushed to 51 and position 10 is lifted to 50.
             s.setLow(50);
         },
         50, 51, 50},
        {"High below Low", [](FlatSlider& s) { s.setHigh(-5); }, -6, -5, -5},
        {"Position clamped", [](FlatSlider& s) { s.setPosition(1000); }, 0, 100, 100},
        {"Low at the largest integer",
         [](FlatSlider& s) { s.setLow(std::numeric_limits<int>::max()); },
         std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max() - 1},
        {"High at the smallest integer",
         [](FlatSlider& s) { s.setHigh(std::numeric_limits<int>::min()); },
         std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1,
         std::numeric_limits<int>::min() + 1},
    };
    for (const Case& c : cases) {
        // A fresh slider per case, starting from range 0..100 and position 50.
        FlatSlider s;
        c.act(s);
        EXPECT_EQ(s.low(), c.low) << c.name;
        EXPECT_EQ(s.high(), c.high) << c.name;
        EXPECT_EQ(s.position(), c.position) << c.name;
    }

    FlatSlider s;
    s.setSliderWidth(3);
    EXPECT_EQ(s.sliderWidth(), 6);
    s.setSliderWidth(300);
    EXPECT_EQ(s.sliderWidth(), 255);
    // The default height of 21 allows an inset of 21 / 2 - 3 = 7.
    s.setBodyInset(20);
    EXPECT_EQ(s.bodyInset(), 7);
    s.resize(151, 5);
    s.setBodyInset(4); // 5 div 2 - 3 is below zero: no gap
    EXPECT_EQ(s.bodyInset(), 0);
    s.setIndicators(70000);
    EXPECT_EQ(s.indicators(), 65535);
}

TEST(SliderDrag, PointerMapsOntoTheRangeAndEveryStepIsReported) {
    FlatSlider s;
    toneSlider(s);
    std::vector<int> reported;
    QObject::connect(&s, &FlatSlider::valueChanged, &s, [&](int pos) { reported.push_back(pos); });
    mouse::press(&s, {169, 10});
    // Thumb width and a margin of 4 leave 249 - 4 - 20 = 225 pixels for 510 values, counted from x
    // 10. So x 122 gives 112 / 225 * 510 - 255 = -1.1, rounded to -1, and x 11 gives -252.7,
    // rounded to -253. The repeated 235 must be reported again although the position stays the
    // same.
    const std::pair<int, int> steps[] = {
        {10, -255}, {235, 255}, {235, 255}, {122, -1}, {-50, -255}, {400, 255}, {11, -253},
    };
    std::vector<int> expected;
    for (auto [x, pos] : steps) {
        mouse::move(&s, {x, 10});
        EXPECT_EQ(s.position(), pos) << "x " << x;
        expected.push_back(pos);
    }
    EXPECT_EQ(reported, expected);
    mouse::release(&s, {11, 10});
    EXPECT_EQ(s.position(), -253); // a drag is no click
}

TEST(SliderDrag, MovesWithoutTheLeftButtonChangeNothing) {
    FlatSlider s;
    int reports = 0;
    QObject::connect(&s, &FlatSlider::valueChanged, &s, [&] { ++reports; });
    mouse::move(&s, {10, 10}, Qt::NoButton);
    // A held right button counts as little as no button.
    mouse::move(&s, {10, 10}, Qt::RightButton);
    EXPECT_EQ(s.position(), 50);
    EXPECT_EQ(reports, 0);
}

TEST(SliderDrag, NoRoomToDragPicksAnEndInsteadOfDividingByZero) {
    for (int W : {24, 10}) { // 24 - 4 - 2 x 10 is zero, 10 leaves less than nothing
        FlatSlider s;
        s.resize(W, 21);
        s.setSliderWidth(20);
        int reports = 0;
        QObject::connect(&s, &FlatSlider::valueChanged, &s, [&] { ++reports; });
        mouse::press(&s, {5, 5});
        // Without room the half thumb width, 10, is the border: up to it the pointer means Low,
        // beyond it High.
        mouse::move(&s, {10, 5});
        EXPECT_EQ(s.position(), 0) << W;
        mouse::move(&s, {11, 5});
        EXPECT_EQ(s.position(), 100) << W;
        EXPECT_EQ(reports, 2);
        // Must get through drawing a thumb that fills or exceeds the control; the picture itself
        // is not compared.
        s.render();
    }
}

TEST(SliderClick, ClickWithoutMoveFlipsBetweenZeroAndOne) {
    FlatSlider s;
    int changes = 0;
    QObject::connect(&s, &FlatSlider::valueChanged, &s, [&] { ++changes; });
    // The first click starts from 50: a position other than 0 goes to 0, and 0 goes to 1.
    const int expected[] = {0, 1, 0};
    for (int pos : expected) {
        mouse::click(&s, {30, 10});
        EXPECT_EQ(s.position(), pos);
    }
    // A click flip does not emit valueChanged, and outside switch mode it leaves the range alone.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s.low(), 0);
    EXPECT_EQ(s.high(), 100);

    // Pressing with two buttons and letting both go flips once.
    mouse::press(&s, {30, 10}, Qt::LeftButton);
    // The loop above ended at 0, so 1 proves a single flip; a second one would have gone back to
    // 0.
    mouse::press(&s, {30, 10}, Qt::RightButton);
    mouse::release(&s, {30, 10}, Qt::RightButton);
    mouse::release(&s, {30, 10}, Qt::LeftButton);
    EXPECT_EQ(s.position(), 1);
}

TEST(SliderClick, AsASwitchTheRangeBecomesZeroToOneAtThePress) {
    FlatSlider s;
    toneSlider(s);
    std::vector<int> toggles;
    s.setSwitch(true);
    QObject::connect(&s, &FlatSlider::flipped, &s, [&](int pos) {
        // The position is already updated when flipped is emitted, so a receiver may read either.
        EXPECT_EQ(pos, s.position());
        toggles.push_back(pos);
    });
    mouse::press(&s);
    EXPECT_EQ(s.low(), 0);
    EXPECT_EQ(s.high(), 1);
    EXPECT_EQ(s.position(), 100); // not clamped until the release sets it
    EXPECT_TRUE(s.clickPending());
    mouse::release(&s);
    mouse::click(&s);
    mouse::click(&s);
    // The first release takes the leftover 100 to 0, just as a click does outside switch mode.
    EXPECT_EQ(toggles, (std::vector<int>{0, 1, 0}));
}

TEST(SliderClick, TheThumbJumpsBetweenTheEnds) {
    FlatSlider s;
    toneSlider(s);
    s.setSwitch(true);
    // Looks along the top row, where the thumb alone is painted because the body is inset; the
    // first opaque pixel is the thumb's left edge.
    const auto thumbLeft = [&s] {
        const QImage image = s.render();
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, 0)) != 0)
                return x;
        return -1;
    };
    mouse::click(&s);
    EXPECT_EQ(thumbLeft(), 0);
    mouse::click(&s);
    EXPECT_EQ(thumbLeft(), 249 - 20);
}

TEST(SliderMouse, HoverShadeAndNoFocus) {
    FlatSlider s;
    s.setHoverEffect(-12);
    mouse::enter(&s);
    EXPECT_EQ(s.hoverShade(), -12);
    mouse::leave(&s);
    // The shade follows the pointer: the set effect applies from enter and falls back to 0 on
    // leave.
    EXPECT_EQ(s.hoverShade(), 0);
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(s.size(), QSize(151, 21));
    EXPECT_EQ(s.color(), gfx::rgb(180, 180, 180));
}
