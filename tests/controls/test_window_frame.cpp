#include "controls/WindowFrame.h"

#include <gtest/gtest.h>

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
