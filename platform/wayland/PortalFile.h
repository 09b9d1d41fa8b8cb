#pragma once
// The file a screenshot portal writes for us. GNOME's and KDE's portals put it
// into the user's pictures or home folder, where it would pile up unseen, so
// it is removed once read; but only when it is provably the file written for
// our request, never a file of the user's that happens to bear its name.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What the file system says about the portal's file, taken from the open
// file itself and, just before removal, from its name again.
struct PortalFileFacts {
    bool plainFile = false;       // a regular file, not reached through a link
    bool ours = false;            // owned by the user we run as
    bool singleName = false;      // no second name (hard link) elsewhere
    bool sameAsRead = false;      // the name still leads to the file we read
    std::optional<qint64> bornNs; // creation time, where the file system keeps it
    qint64 modifiedNs = 0;
};

// True when the file was written for our request, sent at `requestSentNs`
// (nanoseconds of the coarse real-time clock, which file times are taken
// from): a plain file of ours with this one name, created after the request.
// Where the file system keeps no creation time, and in a shared temporary
// folder, where a portal writes every screenshot to the same name, a file
// written after the request counts.
bool portalFileIsOurs(const PortalFileFacts& facts, qint64 requestSentNs,
                      bool inSharedTemporaryFolder);

// The coarse real-time clock now, in nanoseconds: taken before a request is
// sent, no file written for it can bear an earlier time.
qint64 requestClockNs();

// The most bytes the picture of a desktop of `desktopPixels` (device pixels)
// may take once decoded: the whole desktop at four bytes a pixel twice over
// (a portal may draw at a higher scale than any screen has), and never less
// than Qt allows any picture.
qint64 portalPictureLimitBytes(QSize desktopPixels);
// The most bytes read from the portal's file for that limit: a stored
// (uncompressed) picture is not much larger than its pixels.
qint64 portalFileLimitBytes(qint64 pictureLimitBytes);

// Reads the picture the portal's answer names, opened once without following
// a link or blocking, and removes that file when portalFileIsOurs says so.
// Throws bildfang::Error, in German, when it is not a local plain file of
// ours, holds no picture, or is too large for the desktop (the size named).
QImage readPortalPicture(const QString& uri, qint64 requestSentNs, const QStringList& sharedFolders,
                         QSize desktopPixels = {});

// Folders other programs and users write to as well: the temporary folders.
QStringList sharedTemporaryFolders();

} // namespace platform
