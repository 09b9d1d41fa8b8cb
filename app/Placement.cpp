#include "app/Placement.h"

#include <algorithm>
#include <array>
#include <utility>

int mainWindowTop(int screenHeight) {
    constexpr std::array<std::pair<int, int>, 5> kTops = {
        {{600, 10}, {720, 100}, {768, 52}, {800, 50}, {1050, 285}}};
    for (auto [height, top] : kTops)
        if (height == screenHeight)
            return top;
    return kMainDesignTop;
}

int mainWindowLeft(int screenWidth, int outerWidth) { return screenWidth - outerWidth - 9; }

QPoint optionsWindowPlace(const QSize& screen, const QRect& mainOuter, int optionsOuterWidth) {
    constexpr std::array<int, 6> kBelowMain = {800, 900, 960, 1024, 1050, 1200};
    if (std::find(kBelowMain.begin(), kBelowMain.end(), screen.height()) != kBelowMain.end())
        return {screen.width() - optionsOuterWidth - 14, mainOuter.top() + mainOuter.height() + 20};
    return {10, mainOuter.top()};
}
