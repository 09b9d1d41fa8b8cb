#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

QString lockFileBeside(const QString& file) {
    const QFileInfo info(file);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                               QString::fromUtf16(kLockSuffix));
}

FileLock::FileLock(const QString& lockFile) {
    fd_ = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    int result;
    do
        result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    // Closing the last descriptor lets the lock go.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform
