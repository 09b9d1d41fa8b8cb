#pragma once
// A picture of the whole desktop from KWin's own screenshot interface
// (org.kde.KWin.ScreenShot2), which can leave the pointer out; KDE's portal
// always draws it in. KWin serves only programs whose desktop entry asks for
// the interface (X-KDE-DBUS-Restricted-Interfaces), as ours does.
#include <QImage>

#include <optional>

namespace platform {

// The picture, raw pixels at the screens' own resolution, without the
// pointer; nothing when KWin is not there, refuses us or fails, so that the
// caller takes the portal's road instead.
std::optional<QImage> kwinScreenshot(int timeoutMs = 20000);

// The picture KWin describes with `results` (its reply) from `pixels`; null
// when they do not fit together.
QImage kwinPicture(const QVariantMap& results, const QByteArray& pixels);

} // namespace platform
