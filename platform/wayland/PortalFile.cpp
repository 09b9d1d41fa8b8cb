#include "platform/wayland/PortalFile.h"

#include "base/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void fail(const QString& why) {
    throw bildfang::Error(
        QStringLiteral("Der Bildschirm konnte nicht kopiert werden: %1").arg(why).toStdString());
}

qint64 nanoseconds(const struct statx_timestamp& t) {
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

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

} // namespace

bool portalFileIsOurs(const PortalFileFacts& facts, qint64 requestSentNs,
                      bool inSharedTemporaryFolder) {
    if (!facts.plainFile || !facts.ours || !facts.singleName || !facts.sameAsRead)
        return false;
    if (facts.modifiedNs < requestSentNs)
        return false;
    if (facts.bornNs && !inSharedTemporaryFolder)
        return *facts.bornNs >= requestSentNs;
    return true;
}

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
    folders.removeDuplicates();
    return folders;
}

QImage readPortalPicture(const QString& uri, qint64 requestSentNs,
                         const QStringList& sharedFolders) {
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
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ELOOP)
            notOurs();
        fail(QStringLiteral("die Datei des Desktop-Portals ist nicht lesbar (%1: %2).")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct statx read {};
    if (::statx(file.fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &read) != 0 ||
        !S_ISREG(read.stx_mode) || read.stx_uid != ::getuid())
        notOurs();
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
        bytes.append(buffer, n);
    }

    PortalFileFacts facts;
    facts.plainFile = true;
    facts.ours = true;
    facts.singleName = read.stx_nlink == 1;
    facts.modifiedNs = nanoseconds(read.stx_mtime);
    if (read.stx_mask & STATX_BTIME)
        facts.bornNs = nanoseconds(read.stx_btime);
    struct stat now {};
    facts.sameAsRead = ::lstat(name.constData(), &now) == 0 && S_ISREG(now.st_mode) &&
                       now.st_dev == makedev(read.stx_dev_major, read.stx_dev_minor) &&
                       now.st_ino == read.stx_ino;
    bool shared = false;
    for (const QString& folder : sharedFolders)
        shared |= inFolder(path, folder);
    if (portalFileIsOurs(facts, requestSentNs, shared))
        ::unlink(name.constData());

    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        fail(QStringLiteral("die Datei des Desktop-Portals enthält kein Bild (%1).").arg(path));
    return picture;
}

} // namespace platform
