#pragma once
// What round `n` of settings_writer's loop writes, so a test can tell a
// complete file of any round from a torn one.
#include <QColor>
#include <QString>

inline QString roundPadding(int round) {
    // Sizes that change from round to round, up to a few pages.
    return QString(1000 + (round % 7) * 1500, QChar(u'a' + round % 26));
}
inline int roundPictureWidth(int round) {
    return 64 + round % 64;
}
inline QColor roundColor(int round) {
    return QColor(round & 0xFF, (round >> 8) & 0xFF, 0x55);
}
inline int roundOfColor(QColor color) {
    return color.red() + (color.green() << 8);
}
