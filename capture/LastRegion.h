#pragma once
// The rectangle of the last cut, kept across runs for `--last-region`: one
// line "WxH+X+Y" in desktop pixels, in $XDG_STATE_HOME/Bildfang/ (else
// ~/.local/state/Bildfang/). State, not a setting: it is kept whether or not
// settings are saved.
#include <QRect>
#include <QString>

#include <optional>

QString lastRegionFile();
// Nothing when the file is missing or does not hold one rectangle.
std::optional<QRect> readLastRegion(const QString& file);
// Replaces the file whole; false (and the old one kept) when it cannot.
bool writeLastRegion(const QString& file, const QRect& region);
