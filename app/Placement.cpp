/*
 * Turns the primary screen's rectangle and the windows' outer sizes into frame positions, using
 * fixed tables matched on exact screen heights.
 */
#include "app/Placement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

int topOnScreen(int screenHeight) {
    constexpr std::array<std::pair<int, int>, 5> kTops = {
        {{600, 10}, {720, 100}, {768, 52}, {800, 50}, {1050, 285}}};
    for (auto [height, top] : kTops)
        if (height == screenHeight)
            return top;
    return kMainDesignTop;
}

} // namespace

QPoint mainWindowPlace(const QRect& primary, int outerWidth) {
    // For a 1920x1080 screen at (0, 0) and an outer width of 255, x is 1920 - 255 - 9 = 1656; 1080
    // is not in the table, so y is 356.
    return primary.topLeft() +
           QPoint(primary.width() - outerWidth - 9, topOnScreen(primary.height()));
}

QPoint optionsWindowPlace(const QRect& primary, const QRect& mainOuter, int optionsOuterWidth) {
    constexpr std::array<int, 6> kBelowMain = {800, 900, 960, 1024, 1050, 1200};
    if (std::find(kBelowMain.begin(), kBelowMain.end(), primary.height()) != kBelowMain.end())
        return {primary.left() + primary.width() - optionsOuterWidth - 14,
                mainOuter.top() + mainOuter.height() + 20};
    return {primary.left() + 10, mainOuter.top()};
}
