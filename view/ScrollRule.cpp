/*
 * Works out which scroll bars a picture needs, how far they run, and where the picture then goes.
 * The layout from the first function feeds the second, together with the bars' current values.
 */
#include "view/ScrollRule.h"

#include <algorithm>

ScrollLayout scrollLayout(const QSize& client, const QSize& picture, int barThickness) {
    ScrollLayout layout;
    // A bar along one side takes room from the other; twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        // With client 100x100, picture 110x95 and bars of 10, the first pass finds only the
        // horizontal bar; the second sees 90 of height left and adds the vertical one. The range
        // becomes 20x5.
        const int visibleWidth = client.width() - (layout.vertical ? barThickness : 0);
        const int visibleHeight = client.height() - (layout.horizontal ? barThickness : 0);
        layout.horizontal = picture.width() > visibleWidth;
        layout.vertical = picture.height() > visibleHeight;
    }
    const QSize visible(client.width() - (layout.vertical ? barThickness : 0),
                        client.height() - (layout.horizontal ? barThickness : 0));
    layout.range = QSize(layout.horizontal ? picture.width() - visible.width() : 0,
                         layout.vertical ? picture.height() - visible.height() : 0);
    // The value at which the picture sits where centring alone puts it.
    const QPoint centred(client.width() / 2 - picture.width() / 2,
                         client.height() / 2 - picture.height() / 2);
    // Bar values are negated positions: a centred x of -5 becomes 5. Clamping gives 0 on a side
    // without a bar.
    layout.centre = QPoint(std::clamp(-centred.x(), 0, layout.range.width()),
                           std::clamp(-centred.y(), 0, layout.range.height()));
    return layout;
}

QPoint picturePlace(const QSize& client, const QSize& picture, const ScrollLayout& layout,
                    const QPoint& barValues) {
    return {layout.horizontal ? -barValues.x() : client.width() / 2 - picture.width() / 2,
            layout.vertical ? -barValues.y() : client.height() / 2 - picture.height() / 2};
}
