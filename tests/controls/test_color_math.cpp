/*
 * Checks the colour arithmetic and the placement rule that the painted controls rest on, using
 * tables of inputs and results worked out by hand. Each channel is handled on its own and held
 * within 0 to 255.
 */
#include "controls/ColorMath.h"

#include <gtest/gtest.h>

using namespace controls;
using namespace gfx;

TEST(offsetColor, MovesEachChannelAndClamps) {
    struct Case {
        ColorValue color;
        // Kept as int and narrowed at the call, so the table can hold both ends of the 16-bit
        // range.
        int delta;
        ColorValue expected;
    } cases[] = {
        {rgb(250, 10, 128), 10, rgb(255, 20, 138)}, {rgb(250, 10, 128), -20, rgb(230, 0, 108)},
        {rgb(1, 2, 3), 32767, rgb(255, 255, 255)},  {rgb(254, 253, 252), -32768, rgb(0, 0, 0)},
        {clBtnFace, -40, rgb(200, 200, 200)},       {clHighlight, 50, rgb(50, 170, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offsetColor(c.color, static_cast<std::int16_t>(c.delta)), c.expected)
            << std::hex << c.color << " by " << std::dec << c.delta;
}

TEST(scaleColor, MultipliesClampsAndRoundsTiesToEven) {
    struct Case {
        ColorValue color;
        float factor;
        ColorValue expected;
    } cases[] = {
        {rgb(100, 200, 255), 1.3f, rgb(130, 255, 255)},
        {rgb(5, 5, 5), 0.5f, rgb(2, 2, 2)},  // 2.5
        {rgb(7, 9, 11), 0.5f, rgb(4, 4, 6)}, // 3.5, 4.5, 5.5
        {rgb(10, 20, 30), -1.0f, rgb(0, 0, 0)},
        {clBtnFace, 0.75f, rgb(180, 180, 180)},
        {clHighlight, 1.0f, rgb(0, 120, 215)},
        // 15 x 0.9f is 13.4999996...: a single-precision product would round it
        // up to the tie 13.5 and then to 14.
        {rgb(15, 0, 0), 0.9f, rgb(13, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleColor(c.color, c.factor), c.expected)
            << std::hex << c.color << " by " << c.factor;
}

TEST(PlaceItem, NineCellsWithMarginsAndTruncatingHalves) {
    // An 11 x 7 item in a 41 x 21 box: the middle is 41 div 2 - 11 div 2 = 15.
    const QPoint expected[9] = {{3, 3},  {15, 3}, {27, 3},  {3, 7},  {15, 7},
                                {27, 7}, {3, 11}, {15, 11}, {27, 11}};
    // Align values 0 to 8 run row by row from the top left. Position 8 is (41 - 11 - 3, 21 - 7 -
    // 3) = (27, 11) with the default margin of 3.
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(placeItem(static_cast<Align>(p), 11, 7, 41, 21), expected[p]) << "position " << p;
    EXPECT_EQ(placeItem(Align::Center, 16, 16, 40, 40), QPoint(12, 12));
    // A vertical margin of 0 moves y to 21 - 7 = 14.
    EXPECT_EQ(placeItem(Align::BottomRight, 11, 7, 41, 21, 3, 0), QPoint(27, 14));
}
