#pragma once
// A picture of the whole desktop from the desktop portal's Screenshot
// interface (org.freedesktop.portal.Screenshot), the one road to the screen's
// pixels that a Wayland session opens to an ordinary program.
#include <QImage>
#include <QString>

namespace platform {

// Asks without a dialog, waits at most `timeoutMs` for the answer, reads the
// file the portal names at once and removes it when it lies in a shared
// temporary folder. Throws bildfang::Error with a German message when there
// is no portal, it refuses or gives no readable picture.
QImage portalScreenshot(int timeoutMs = 20000);

// The file the portal's answer names, read once; removed when it lies in one
// of `sharedFolders`. Throws bildfang::Error when it is not a local file of
// ours or holds no picture.
QImage readPortalPicture(const QString& uri, const QStringList& sharedFolders);

// Folders other programs and users write to as well: the temporary folders.
QStringList sharedTemporaryFolders();

} // namespace platform
