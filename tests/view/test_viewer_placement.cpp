#include "view/ViewerPlacement.h"

#include <gtest/gtest.h>

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(1535.2), 1535);
    EXPECT_EQ(roundHalfEven(1727.1), 1727);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
}

TEST(ViewerPlacement, FollowsTheSnippet) {
    const QRect fullHd(0, 0, 1920, 1080);
    const QSize chrome(16, 59); // frame and menu bar
    struct Case {
        const char* name;
        QSize snippet;
        int taskbar;
        QRect expected;
    } cases[] = {
        // Client area 800 x 600, centred on the screen.
        {"small snippet", {800, 600}, 40, QRect((1920 - 816) / 2, (1080 - 659) / 2, 816, 659)},
        // Shrinks to 1535 x 863, then the tall branch: top 0, height 1040, width 1727.
        {"full-screen drag", {1919, 1079}, 40, QRect(960 - 863, 0, 1727, 1040)},
        // A panel at the top counts by its height, as one at the bottom does:
        // centred at its own size, not squeezed to the top edge.
        {"taskbar at the top", {300, 200}, 40, QRect(960 - 300, (1080 - 259) / 2, 600, 259)},
        // Below the minimum outer size.
        {"tiny snippet", {20, 10}, 40, QRect((1920 - 600) / 2, (1080 - 240) / 2, 600, 240)},
        // No taskbar: only a snippet taller than the screen is tall.
        {"no taskbar", {1000, 1000}, -1, QRect((1920 - 1016) / 2, (1080 - 1059) / 2, 1016, 1059)},
        {"no taskbar, taller than the screen", {1000, 1081}, -1, QRect(960 - 450, 0, 900, 1081)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerInputs in;
        in.snippet = c.snippet;
        in.desktop = fullHd;
        in.primary = fullHd;
        in.taskbar = c.taskbar;
        in.chrome = chrome;
        EXPECT_EQ(viewerOuterRect(in), c.expected);
    }
}

TEST(ViewerPlacement, CentresOnThePrimaryScreenWhereverItLies) {
    ViewerInputs in;
    in.desktop = QRect(0, 0, 3840, 1080);
    in.primary = QRect(1920, 0, 1920, 1080); // on the right of a second monitor
    in.taskbar = 40;
    in.chrome = QSize(16, 59);
    in.snippet = QSize(800, 600);
    EXPECT_EQ(viewerOuterRect(in), QRect(1920 + (1920 - 816) / 2, (1080 - 659) / 2, 816, 659));
    // As tall as the screen: at the primary's top, centred on the whole desktop.
    in.snippet = QSize(1000, 1079);
    EXPECT_EQ(viewerOuterRect(in), QRect(1920 - 450, 0, 900, 1040));
}

TEST(ViewerPlacement, PictureIsCentredEvenWhenLargerThanTheClientArea) {
    EXPECT_EQ(centredIn({600, 200}, {20, 10}), QPoint(290, 95));
    EXPECT_EQ(centredIn({600, 200}, {801, 401}), QPoint(300 - 400, 100 - 200));
    EXPECT_EQ(centredIn({601, 201}, {3, 3}), QPoint(299, 99));
}
