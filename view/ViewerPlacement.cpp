/*
 * Works out the viewer's rectangle from plain sizes: the snippet's share of the desktop diagonal
 * picks the outer size, and a tall snippet then replaces size and place alike.
 */
#include "view/ViewerPlacement.h"

#include <algorithm>
#include <cmath>

int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double diff = value - down;
    // Parity counts only at an exact half: 2.5 stays 2, 3.5 becomes 4, and -2.5 floors to the odd
    // -3, so it gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(down, 2.0) != 0.0))
        return static_cast<int>(down) + 1;
    return static_cast<int>(down);
}

QRect viewerOuterRect(const ViewerInputs& in) {
    const int w = in.snippet.width(), h = in.snippet.height();
    const int DW = in.desktop.width(), DH = in.desktop.height();
    const int W = in.primary.width(), H = in.primary.height();
    auto clampW = [&](int outer) { return std::max(outer, in.minimumOuter.width()); };
    auto clampH = [&](int outer) { return std::max(outer, in.minimumOuter.height()); };

    const int d = roundHalfEven(std::sqrt(double(w) * w + double(h) * h));
    const int D = roundHalfEven(std::sqrt(double(DW) * DW + double(DH) * DH));
    int outerW = 0, outerH = 0;
    // On a 1920 by 1080 desktop, a 1600 by 900 snippet has 83% of the diagonal and gets 1280 by
    // 720.
    if (D > 0 && 100.0 / D * d > 80) {
        outerW = clampW(roundHalfEven(0.8 * w));
        outerH = clampH(roundHalfEven(0.8 * h));
    } else {
        outerW = clampW(w + in.chrome.width());
        outerH = clampH(h + in.chrome.height());
    }
    int left = in.primary.left() + std::max((W - outerW) / 2, 0);
    int top = in.primary.top() + std::max((H - outerH) / 2, 0);

    // With H = 1080 and a taskbar of 40, this applies from a snippet height of 1040.
    if (h >= H - in.taskbar) {
        top = in.primary.top();
        outerH = clampH(H - in.taskbar);
        outerW = clampW(roundHalfEven(0.9 * w));
        left = in.desktop.left() + DW / 2 - outerW / 2;
    }
    return QRect(left, top, outerW, outerH);
}

// Each half is truncated separately: 100 and 51 give 50 - 25 = 25.
QPoint centredIn(const QSize& client, const QSize& picture) {
    return {client.width() / 2 - picture.width() / 2, client.height() / 2 - picture.height() / 2};
}
