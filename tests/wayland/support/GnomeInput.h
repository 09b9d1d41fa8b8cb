#pragma once
// Pointer and keys on a headless GNOME Shell, which has no input devices,
// through mutter's remote-desktop interface (org.gnome.Mutter.RemoteDesktop)
// on the desktop's session bus. Takes the same command lines as the pointer
// programs for sway and KWin. The session lasts as long as this object.
// Made for one 1920×1080 monitor.
#include <QDBusConnection>
#include <QPoint>
#include <QString>

class GnomeInput {
public:
    explicit GnomeInput(const QString& busAddress);
    ~GnomeInput();
    bool ok() const { return !session_.isEmpty(); }
    // "move X Y [W H]", "down", "up", "key CODE down|up"; false when mutter refused.
    bool command(const QString& line);
    // Why the last call failed.
    QString error() const { return error_; }

private:
    bool call(const QString& method, const QVariantList& args);

    QString name_;
    QDBusConnection bus_;
    QString session_;
    QPoint at_;
    QString error_;
};
