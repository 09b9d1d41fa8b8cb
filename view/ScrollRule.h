#pragma once
// The viewer's automatic scroll bars, as a rule: a picture that overhangs
// the client area gets a bar along that side, and every edge of it can be
// scrolled into view; a picture that fits stays centred without bars.
#include <QPoint>
#include <QSize>

struct ScrollLayout {
    bool horizontal = false;
    bool vertical = false;
    QSize range;   // each bar runs from 0 to this
    QPoint centre; // the bars' values that show the picture centred
};

ScrollLayout scrollLayout(const QSize& client, const QSize& picture, int barThickness);

// Where the picture's top-left corner goes in the client area: centred on a
// side without a bar, moved by the bar's value on a side with one.
QPoint picturePlace(const QSize& client, const QSize& picture, const ScrollLayout& layout,
                    const QPoint& barValues);
