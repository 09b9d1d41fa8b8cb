#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString lockFileBeside(const QString& file) {
    const QFileInfo info(file);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                               QString::fromUtf16(kLockSuffix));
}

FileLock::FileLock(const QString& lockFile, std::chrono::milliseconds bound) {
    // No link is followed and nothing blocks in open(): a dangling link would
    // otherwise make an empty file wherever it points, a FIFO would hang us.
    const int fd = ::open(QFile::encodeName(lockFile).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // flock() has no time-out of its own: it is tried without blocking, and
    // again after short pauses that grow, until the bound.
    const QDeadlineTimer deadline(bound);
    int pauseMs = 2;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (errno == EWOULDBLOCK) {
            if (deadline.hasExpired()) {
                busy_ = true;
                break;
            }
            ::poll(nullptr, 0, int(std::min<qint64>(pauseMs, deadline.remainingTime())));
            pauseMs = std::min(pauseMs * 2, 50);
        }
    }
    ::close(fd);
}

FileLock::~FileLock() {
    // Closing the last descriptor lets the lock go.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform
