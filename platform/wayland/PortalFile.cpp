/*
 * Reads the screenshot file a desktop portal names, deletes it if it was made for our request, and
 * decodes the picture. readPortalPicture opens the file once, checks and reads it through that
 * descriptor, and returns to the name only to decide on the deletion. Decoding works on the bytes
 * in memory, after the file may be gone. Limits derived from the desktop's size bound both the
 * file and the decoded picture. Failures are thrown as bildfang::Error.
 */
#include "platform/wayland/PortalFile.h"

#include "base/Errors.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// Never returns, so the checks below need no return after it; the lambdas notOurs and tooLarge end
// the same way.
[[noreturn]] void fail(const QString& why) {
    throw bildfang::Error(
        QStringLiteral("Der Bildschirm konnte nicht kopiert werden: %1").arg(why).toStdString());
}

qint64 nanoseconds(const struct statx_timestamp& t) {
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// True only for files directly in the folder: /tmp/a.png is in /tmp, /tmp/x/a.png is not. Links in
// the folder's path are resolved on both sides. A folder that does not exist has an empty
// canonical path and matches nothing.
bool inFolder(const QString& file, const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() &&
           QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() == canonical;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Qt refuses to decode a picture above its allocation limit, a setting for
// the whole program; raised for one read only.
class AllocationLimit {
public:
    explicit AllocationLimit(qint64 bytes) : before_(QImageReader::allocationLimit()) {
        // Qt counts in whole megabytes, so the bytes are rounded up; rounding down could refuse a
        // picture just within the limit. A limit of 0 means none in Qt and is left alone, and a
        // higher one is not lowered.
        const qint64 megabytes = (bytes + (1 << 20) - 1) >> 20;
        if (before_ > 0 && megabytes > before_)
            QImageReader::setAllocationLimit(int(std::min<qint64>(megabytes, INT_MAX)));
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(before_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int before_;
};

QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

// Twice the desktop at four bytes a pixel, but at least Qt's own limit. A desktop of 11520×4320
// needs 199065600 bytes, so 398131200 are allowed where Qt's limit is 256 MB; for 3840×2160 Qt's
// limit stays the larger one.
qint64 portalPictureLimitBytes(QSize desktopPixels) {
    const qint64 qtDefault = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 desktop =
        desktopPixels.isValid() ? qint64(desktopPixels.width()) * desktopPixels.height() * 4 : 0;
    return std::max(qtDefault, desktop * 2);
}

qint64 portalFileLimitBytes(qint64 pictureLimitBytes) {
    // Pixels that hardly compress can make a file larger than the picture itself, hence a quarter
    // more and 1 MB: 100 MB of picture allow a file of 126 MB.
    return pictureLimitBytes + pictureLimitBytes / 4 + (1 << 20);
}

// Decides whether the file may be deleted, so a doubt about its identity or age keeps it. It must
// be a plain file of ours with a single name, still the one that was read, and not modified before
// the request.
bool portalFileIsOurs(const PortalFileFacts& facts, qint64 requestSentNs,
                      bool inSharedTemporaryFolder) {
    if (!facts.plainFile || !facts.ours || !facts.singleName || !facts.sameAsRead)
        return false;
    if (facts.modifiedNs < requestSentNs)
        return false;
    // Outside the shared folders, a file that existed before the request and was only overwritten
    // is kept: with the request at 1000, birth at 400 and modification at 1500 the answer is no,
    // but in /tmp yes. Where no birth time is known, the modification time decides alone.
    if (facts.bornNs && !inSharedTemporaryFolder)
        return *facts.bornNs >= requestSentNs;
    return true;
}

// To be taken before the request goes out, as a file older than this time is not deleted.
qint64 requestClockNs() {
    // File times come from the kernel's coarse clock, which may lag the
    // precise one by a tick: compared with the precise clock, a file written
    // right after the request could seem older than it.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QStringList sharedTemporaryFolders() {
    QStringList folders{QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    // The temporary path is often /tmp itself.
    folders.removeDuplicates();
    return folders;
}

QImage readPortalPicture(const QString& uri, qint64 requestSentNs, const QStringList& sharedFolders,
                         QSize desktopPixels) {
    const QUrl url(uri);
    if (!url.isLocalFile())
        fail(QStringLiteral("das Desktop-Portal nannte keine lokale Datei (%1).").arg(uri));
    const QString path = url.toLocalFile();
    const QByteArray name = QFile::encodeName(path);
    const auto notOurs = [&] {
        fail(QStringLiteral("die Datei des Desktop-Portals fehlt oder gehört nicht uns (%1).")
                 .arg(path));
    };
    // A link is not followed: a name in a shared folder may be anyone's.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; it is
    // reported like a missing file.
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ELOOP)
            notOurs();
        fail(QStringLiteral("die Datei des Desktop-Portals ist nicht lesbar (%1: %2).")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The facts are asked of the open descriptor, so they belong to the bytes read below even if
    // the name is given to another file meanwhile. O_NONBLOCK kept the open from waiting on a
    // named pipe, which is refused here as no regular file.
    struct statx read {};
    if (::statx(file.fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &read) != 0 ||
        !S_ISREG(read.stx_mode) || read.stx_uid != ::getuid())
        notOurs();
    const qint64 pictureLimit = portalPictureLimitBytes(desktopPixels);
    const qint64 fileLimit = portalFileLimitBytes(pictureLimit);
    const auto tooLarge = [&] {
        fail(QStringLiteral("die Datei des Desktop-Portals ist mit mehr als %1 MB zu groß für "
                            "diesen Bildschirm (%2).")
                 .arg(megabytes(fileLimit), path));
    };
    if (qint64(read.stx_size) > fileLimit)
        tooLarge();
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("die Datei des Desktop-Portals ist nicht lesbar (%1: %2).")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        // The file may grow after the size was taken.
        if (bytes.size() + n > fileLimit)
            tooLarge();
        bytes.append(buffer, n);
    }

    // The first two facts were settled by the check after statx, which throws otherwise.
    PortalFileFacts facts;
    facts.plainFile = true;
    facts.ours = true;
    // A second hard link means that the file is also kept under another name.
    facts.singleName = read.stx_nlink == 1;
    facts.modifiedNs = nanoseconds(read.stx_mtime);
    // Not every file system records a birth time; the mask tells whether this one did.
    if (read.stx_mask & STATX_BTIME)
        facts.bornNs = nanoseconds(read.stx_btime);
    struct stat now {};
    // The name is looked up again because it may have changed hands during the reading. Device and
    // inode together identify a file; statx gives the device in two parts, which makedev joins for
    // the comparison.
    facts.sameAsRead = ::lstat(name.constData(), &now) == 0 && S_ISREG(now.st_mode) &&
                       now.st_dev == makedev(read.stx_dev_major, read.stx_dev_minor) &&
                       now.st_ino == read.stx_ino;
    bool shared = false;
    for (const QString& folder : sharedFolders)
        shared |= inFolder(path, folder);
    // A failed deletion is ignored: the bytes are already in memory and the picture can still be
    // delivered.
    if (portalFileIsOurs(facts, requestSentNs, shared))
        ::unlink(name.constData());

    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // The size comes from the picture's header, before any pixels are decoded, since a small file
    // can announce a huge picture. 20000 × 20000 pixels mean 1600000000 bytes. When the format
    // gives no size, only the allocation limit below bounds the decoding.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > pictureLimit)
        fail(QStringLiteral("das Bild des Desktop-Portals ist mit %1 × %2 Bildpunkten zu groß "
                            "für diesen Bildschirm (höchstens %3 MB; %4).")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(megabytes(pictureLimit), path));
    QImage picture;
    {
        // The block ends right after the read, so Qt's limit is restored before the result is
        // judged.
        const AllocationLimit limit(pictureLimit);
        picture = reader.read();
    }
    if (picture.isNull())
        fail(QStringLiteral("die Datei des Desktop-Portals enthält kein Bild (%1).").arg(path));
    return picture;
}

} // namespace platform
