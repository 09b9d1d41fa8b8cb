#include "platform/posix/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<FileIdentity> identityFrom(const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<unsigned long long>(st.st_dev);
    identity.inode = static_cast<unsigned long long>(st.st_ino);
    identity.size = static_cast<long long>(st.st_size);
    identity.modifiedNs =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return identity;
}

} // namespace

std::optional<FileIdentity> identityOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return identityFrom(st);
}

std::optional<FileIdentity> identityAt(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityFrom(st);
}

bool removeFileIfSame(const QString& path, const FileIdentity& identity) {
    // A file that takes the name between this check and the removal would
    // still go; no call removes a name only if it leads to a given inode.
    // The window is the time of one lstat, not that of an upload.
    if (identityAt(path) != identity)
        return false;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

} // namespace platform
