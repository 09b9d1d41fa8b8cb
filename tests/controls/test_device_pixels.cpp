#include "controls/ImageView.h"
#include "controls/WindowFrame.h"

#include <gtest/gtest.h>

TEST(DevicePixels, ThePixelUnderThePointerNotItsRightNeighbour) {
    struct Case {
        QPointF logical;
        double ratio;
        QPoint device;
    } cases[] = {
        {{50.5, 50.5}, 2.0, {101, 101}}, // an odd device pixel at scale 2
        {{50.0, 50.0}, 2.0, {100, 100}},
        {{101.0 / 1.5, 7.0 / 1.5}, 1.5, {101, 7}}, // divisions that do not come out even
        {{-0.5, 10.0}, 2.0, {-1, 20}},             // left of the primary screen
        {{300.0, 200.0}, 1.0, {300, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devicePixelAt(c.logical, c.ratio), c.device) << c.logical.x();
}

TEST(KeptInside, MovesJustEnoughToFit) {
    const QRect area(0, 0, 960, 540);
    EXPECT_EQ(keptInside(QRect(10, 356, 265, 345), area), QRect(10, 195, 265, 345));
    EXPECT_EQ(keptInside(QRect(-20, -5, 100, 100), area), QRect(0, 0, 100, 100));
    EXPECT_EQ(keptInside(QRect(900, 10, 100, 100), area), QRect(860, 10, 100, 100));
    EXPECT_EQ(keptInside(QRect(100, 100, 50, 50), area), QRect(100, 100, 50, 50));
    // Larger than the area: its top-left corner stays reachable.
    EXPECT_EQ(keptInside(QRect(-50, 300, 1200, 600), area), QRect(0, 0, 1200, 600));
    // An area that does not start at the origin.
    EXPECT_EQ(keptInside(QRect(0, 0, 100, 100), QRect(1920, 40, 1920, 1040)),
              QRect(1920, 40, 100, 100));
}
