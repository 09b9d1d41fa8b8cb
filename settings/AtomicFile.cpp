#include "settings/AtomicFile.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

[[noreturn]] void fail(const QString& path, int error) {
    throw bildfang::FileError(
        QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)))
            .toStdString());
}

// A link is followed, so the rename replaces the file it points to, not the link.
QByteArray resolvedTarget(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved))
            target = resolved;
    }
    return target;
}

// 0, or the error that stopped the writing.
int writeAll(int fd, const QByteArray& content) {
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

} // namespace

void replaceFileContent(const QString& path, const QByteArray& content) {
    const QByteArray target = resolvedTarget(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    // The rename would succeed on a write-protected file; the protection is
    // the user's word, so it is kept.
    if (existed && ::access(target.constData(), W_OK) != 0)
        fail(path, errno);

    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temp = slash >= 0 ? target.left(slash + 1) : QByteArray();
    temp += '.' + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);

    int error = 0;
    if (existed) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
        // Only root can hand the file back to its owner; for anyone else it
        // is theirs already.
        if (!error && ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            error = errno;
    } else if (::fchmod(fd, 0644) != 0) {
        error = errno;
    }
    if (!error)
        error = writeAll(fd, content);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.constData());
        fail(path, error);
    }

    // The rename itself reaches the disk only with its folder.
    const QByteArray folder = slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace settings
