#pragma once
// The file a screenshot portal writes for us. GNOME's and KDE's portals put it
// into the user's pictures or home folder, where it would pile up unseen, so
// it is removed once read; but only when it is provably the file written for
// our request, never a file of the user's that happens to bear its name.
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What the file system says about the portal's file, taken from the open
// file itself and, just before removal, from its name again.
struct PortalFileFacts {
    bool plainFile = false;  // a regular file, not reached through a link
    bool ours = false;       // owned by the user we run as
    bool singleName = false; // no second name (hard link) elsewhere
    bool sameAsRead = false; // the name still leads to the file we read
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

// Reads the picture the portal's answer names and removes the file when
// portalFileIsOurs says so. Throws bildfang::Error, in German, when it is not
// a local plain file of ours or holds no picture.
QImage readPortalPicture(const QString& uri, qint64 requestSentNs,
                         const QStringList& sharedFolders);

// Folders other programs and users write to as well: the temporary folders.
QStringList sharedTemporaryFolders();

} // namespace platform
