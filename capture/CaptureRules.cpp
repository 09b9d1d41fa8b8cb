/*
 * Stateless calculations on points, sizes, dates and images: the drag rectangle, the stamp's text
 * and place, and a scan for the remains of a known colour.
 */
#include "capture/CaptureRules.h"

#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A drag from (30, 10) to (10, 25) gives x 10, y 10, width 20, height 15.
QRect selectionRect(const QPoint& a, const QPoint& b) {
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                 std::abs(b.y() - a.y()));
}

QString stampText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss"));
}

QPoint stampPosition(const QSize& picture, const QSize& text) {
    return {picture.width() - text.width() - 5, picture.height() - text.height() - 2};
}

ColourLeft colourLeftIn(const QImage& copy, QRgb colour) {
    const QImage picture =
        copy.format() == QImage::Format_RGB32 || copy.format() == QImage::Format_ARGB32
            ? copy
            : copy.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour & 0xFFFFFF;
    const int w = picture.width(), h = picture.height();
    // Counts per column, filled while walking row by row, so one pass finds whole columns too.
    std::vector<int> inColumn(static_cast<size_t>(w), 0);
    bool any = false, wholeRow = false;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int inRow = 0;
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) == wanted) {
                ++inRow;
                ++inColumn[static_cast<size_t>(x)];
            }
        any = any || inRow > 0;
        wholeRow = wholeRow || (w > 0 && inRow == w);
    }
    // Must precede the column test: at height 0 a column's count of 0 would equal h and pass as
    // whole.
    if (!any)
        return ColourLeft::None;
    for (int count : inColumn)
        if (count == h)
            return ColourLeft::Lines;
    return wholeRow ? ColourLeft::Lines : ColourLeft::Scattered;
}
