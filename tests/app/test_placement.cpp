/*
 * Checks the two placement functions on plain rectangles, without creating a window. Both results
 * are desktop coordinates, so the corner of a screen away from the origin has to be added.
 */
#include "app/Placement.h"

#include <gtest/gtest.h>

TEST(MainWindowPlacement, TopByScreenHeight) {
    // Five heights have a top of their own; the others get 356, whether they are smaller (900) or
    // larger (2160) than 1050.
    const std::pair<int, int> cases[] = {{600, 10},   {720, 100},  {768, 52},   {800, 50},
                                         {1050, 285}, {1080, 356}, {1024, 356}, {900, 356},
                                         {1200, 356}, {2160, 356}};
    for (auto [height, top] : cases)
        EXPECT_EQ(mainWindowPlace(QRect(0, 0, 1920, height), 255), QPoint(1920 - 255 - 9, top))
            << height;
    // The primary screen right of another one, and lower.
    EXPECT_EQ(mainWindowPlace(QRect(1920, 100, 1366, 768), 255),
              QPoint(1920 + 1366 - 255 - 9, 152));
}

TEST(OptionsWindowPlacement, BelowTheMainWindowOrAtTheLeftEdge) {
    const QRect main(1656, 356, 255, 123);
    // Below means 20 pixels under the main window, y = 499, and 14 from the right edge, x = 921.
    for (int height : {800, 900, 960, 1024, 1050, 1200})
        EXPECT_EQ(optionsWindowPlace({0, 0, 1280, height}, main, 345),
                  QPoint(1280 - 345 - 14, 356 + 123 + 20))
            << height;
    for (int height : {600, 720, 768, 1080, 1440})
        EXPECT_EQ(optionsWindowPlace({0, 0, 1280, height}, main, 345), QPoint(10, 356)) << height;
    EXPECT_EQ(optionsWindowPlace({1920, 0, 1280, 1024}, main, 345),
              QPoint(1920 + 1280 - 345 - 14, 356 + 123 + 20));
    EXPECT_EQ(optionsWindowPlace({1920, 0, 1920, 1080}, main, 345), QPoint(1920 + 10, 356));
}
