#pragma once
// The known picture every test desktop shows, so that a cut can be checked
// pixel by pixel without a reference picture taken by the code under test.
#include <QRgb>

// Every pixel of an output differs from its neighbours, from far-off pixels
// and from the other output's.
inline QRgb patternPixel(int output, int x, int y) {
    x += output * 2048;
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8)) & 0xFF);
}
