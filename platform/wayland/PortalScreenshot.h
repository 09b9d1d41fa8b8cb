#pragma once
// A picture of the whole desktop from the desktop portal's Screenshot
// interface (org.freedesktop.portal.Screenshot), the one road to the screen's
// pixels that every Wayland desktop opens to an ordinary program.
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// What the desktop has stored about programs without a sandbox taking
// screenshots without a dialog (the portal's permission store).
enum class ScreenshotPermission { Unknown, Unset, Granted, Denied };

// The store's "screenshot" entry (application id -> its answers) as it
// concerns us, a program run from the host, whose id is empty.
ScreenshotPermission permissionFrom(const QMap<QString, QStringList>& entry);

// Whether the desktop puts a question to the user before its first
// screenshot: GNOME's portal does, until an answer is stored.
bool desktopAsksFirst(ScreenshotPermission permission, const QString& currentDesktop);

// Why the portal's answer `code` (1 broken off, 2 failed) brought no picture,
// in German, for the message that starts "Der Bildschirm konnte nicht kopiert
// werden: ".
QString portalFailureText(unsigned code, ScreenshotPermission permission,
                          const QString& currentDesktop);

// What is said while the desktop's question is open.
QString permissionQuestionNotice();

// Shows a text while the desktop keeps us waiting; an empty text takes it away.
using WaitNotice = std::function<void(const QString& text)>;

// Asks without a dialog and waits at most `timeoutMs` for the answer; where
// the desktop first asks the user, the time the question stays open does not
// count, and `notice` says meanwhile what is waited for. The portal's file is
// read at once and removed when it is provably ours (PortalFile.h). Throws
// bildfang::Error with a German message when there is no portal, it refuses
// or gives no readable picture.
// `desktopPixels`, the desktop's size in device pixels, sizes the largest
// picture read (see readPortalPicture).
QImage portalScreenshot(int timeoutMs = 20000, const WaitNotice& notice = {},
                        QSize desktopPixels = {});

} // namespace platform
