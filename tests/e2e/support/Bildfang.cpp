/*
 * Compares captured pictures with the test pattern by red, green and blue alone: both functions
 * mask with 0xFFFFFF, so a difference in alpha counts for nothing.
 */
#include "support/Bildfang.h"

long mismatches(const QImage& image, const QRect& screen) {
    long bad = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) !=
                (XServer::patternAt(screen.x() + x, screen.y() + y) & 0xFFFFFF))
                ++bad;
    return bad;
}

QPoint shownAt(const QImage& shot, const QRect& region, const QRect& within) {
    const QRgb first = XServer::patternAt(region.x(), region.y()) & 0xFFFFFF;
    const QPoint probes[] = {{region.width() - 1, 0},
                             {0, region.height() - 1},
                             {region.width() / 2, region.height() / 2},
                             {region.width() - 1, region.height() - 1}};
    // Clipping to the screenshot keeps the probed pixels inside it. An area narrower or lower than
    // the region gives the loops no turn, and the answer is (-1, -1).
    const QRect area = within & shot.rect();
    for (int y = area.top(); y + region.height() <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + region.width() <= area.right() + 1; ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) != first)
                continue;
            // A match rests on five pixels, the top left one above and these four probes, not on
            // the whole region.
            bool all = true;
            for (const QPoint& p : probes)
                all = all &&
                      (shot.pixel(x + p.x(), y + p.y()) & 0xFFFFFF) ==
                          (XServer::patternAt(region.x() + p.x(), region.y() + p.y()) & 0xFFFFFF);
            if (all)
                return {x, y};
        }
    return {-1, -1};
}
