/*
 * Scans the pixels for the highest index used, then cuts or lengthens the colour table to match.
 */
#include "save/ImageWriterEncoders.h"

#include <algorithm>

QVector<QRgb> paletteCoveringEveryIndex(const QImage& image) {
    int highest = 0;
    // No byte exceeds 255, so finding it ends the scan early.
    for (int y = 0; y < image.height() && highest < 255; ++y) {
        const uchar* row = image.constScanLine(y);
        highest = std::max<int>(highest, *std::max_element(row, row + image.width()));
    }
    QVector<QRgb> palette = image.colorTable();
    if (palette.size() > 256)
        palette.resize(256);
    while (palette.size() <= highest)
        palette.append(qRgb(0, 0, 0));
    return palette;
}
