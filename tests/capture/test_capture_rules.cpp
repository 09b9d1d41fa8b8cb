/*
 * Checks the capture's plain calculations, without a program or a window.
 */
#include "capture/CaptureRules.h"

#include <gtest/gtest.h>

TEST(Selection, IsTheSameForADragInEveryDirection) {
    const QRect expected(100, 200, 50, 30);
    for (auto [a, b] : {std::pair{QPoint(100, 200), QPoint(150, 230)},
                        std::pair{QPoint(150, 230), QPoint(100, 200)},
                        std::pair{QPoint(150, 200), QPoint(100, 230)},
                        std::pair{QPoint(100, 230), QPoint(150, 200)}})
        EXPECT_EQ(selectionRect(a, b), expected);
    EXPECT_EQ(selectionRect({100, 100}, {101, 101}), QRect(100, 100, 1, 1));
    // Zero height makes it empty despite 85 columns.
    EXPECT_TRUE(selectionRect({5, 5}, {90, 5}).isEmpty());
}

TEST(TimeStamp, TextAndPlace) {
    EXPECT_EQ(stampText(QDateTime(QDate(2011, 12, 24), QTime(18, 5, 9))), "24.12.2011, 18:05:09");
    EXPECT_EQ(stampText(QDateTime(QDate(2024, 3, 4), QTime(7, 0, 0))), "04.03.2024, 07:00:00");
    // Leaves 5 pixels at the right and 2 below: 300 - 120 - 5 = 175, 100 - 16 - 2 = 82. The same
    // sum for width 50 gives -75.
    EXPECT_EQ(stampPosition({300, 100}, {120, 16}), QPoint(175, 82));
    // Wider than the picture: starts left of it.
    EXPECT_EQ(stampPosition({50, 30}, {120, 16}), QPoint(-75, 12));
}
