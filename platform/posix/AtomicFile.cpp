#include "platform/posix/AtomicFile.h"

#include "platform/posix/FileLock.h"
#include "platform/posix/SystemError.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Where a write to `path` lands: through every link, also one that points
// to a file not made yet (the rename would otherwise put a regular file in
// the link's place). A loop of links stops after a bound, at the last name.
QByteArray finalPathOf(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(target.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved))
            return resolved;
        // Dangling: follow one step by hand; a relative link is relative to its folder.
        const ssize_t n = ::readlink(target.constData(), resolved, sizeof resolved - 1);
        if (n <= 0)
            break;
        const QByteArray next(resolved, n);
        const qsizetype slash = target.lastIndexOf('/');
        target = next.startsWith('/') || slash < 0 ? next : target.left(slash + 1) + next;
    }
    return target;
}

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash > 0 ? file.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const QByteArray& file) {
    const int fd = ::open(folderOf(file).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Hidden, so that a file manager showing the folder does not offer the half
// written file. Shortened so that a name near the file system's limit still
// leaves room for the dot and the random suffix.
QByteArray tempNameBeside(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1).left(200) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

AtomicFile::AtomicFile(const QString& path) : finalPath_(finalPathOf(path)) {
    buffer_.reserve(kBufferSize);
    struct stat existing {};
    const bool exists = ::stat(finalPath_.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        failed(EISDIR);
        return;
    }
    // The rename would succeed on a write-protected file; the protection is
    // the user's word, so it is kept. access() alone lets root through.
    if (exists && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        failed(EACCES);
        return;
    }
    if (exists && ::access(finalPath_.constData(), W_OK) != 0) {
        failed(errno);
        return;
    }
    // 0666 lets the umask and the folder's default ACL decide, as for any new
    // file; a replaced file keeps its own mode. Any failure of the unnamed
    // kind (a file system without it, an old kernel) tries the named kind,
    // which then tells the real reason.
    fd_ = ::open(folderOf(finalPath_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && !openNamedTemporary())
        return;
    if (exists) {
        ::fchmod(fd_, existing.st_mode & 07777);
        // Only root can hand the file back to its owner; anyone else owns it
        // already. Neither is a reason to refuse the write.
        [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
    }
}

bool AtomicFile::openNamedTemporary() {
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        tempPath_ = tempNameBeside(finalPath_);
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ >= 0)
        return true;
    failed(errno);
    tempPath_.clear();
    return false;
}

// The unnamed file gets its hidden name only now, complete and on the disk,
// so that rename() can put it over the target.
bool AtomicFile::linkTemporary() {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = tempNameBeside(finalPath_);
        int result = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tempPath_.constData(),
                              AT_SYMLINK_FOLLOW);
        // Without /proc, the descriptor itself (which needs a privilege).
        if (result != 0 && errno == ENOENT)
            result = ::linkat(fd_, "", AT_FDCWD, tempPath_.constData(), AT_EMPTY_PATH);
        if (result == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    tempPath_.clear();
    return failed(error);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.isEmpty())
        ::unlink(tempPath_.constData());
}

bool AtomicFile::failed(int error) {
    if (error_ == 0)
        error_ = error ? error : EIO;
    return false;
}

QString AtomicFile::errorText() const {
    return systemErrorText(error_);
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (error_ != 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferSize && !flush())
        return false;
    if (size >= kBufferSize)
        return writeAll(bytes, size);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool AtomicFile::flush() {
    if (!writeAll(buffer_.data(), buffer_.size()))
        return false;
    buffer_.clear();
    return true;
}

bool AtomicFile::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed(n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0)
        return failed(EBADF);
    if (error_ == 0 && flush() && ::fsync(fd_) != 0)
        failed(errno);
    if (error_ == 0 && tempPath_.isEmpty())
        linkTemporary();
    // close() is where some file systems (NFS) report a failed write.
    if (::close(fd_) != 0)
        failed(errno);
    fd_ = -1;
    if (error_ == 0 && ::rename(tempPath_.constData(), finalPath_.constData()) != 0)
        failed(errno);
    if (error_ != 0)
        return false;
    committed_ = true;
    syncFolderOf(finalPath_);
    return true;
}

bool isAtomicFileTemporary(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name of its own between the two dots.
    if (!fileName.startsWith(u'.') || dot < 2)
        return false;
    const QStringView suffix = QStringView(fileName).mid(dot + 1);
    // 13 letters hold any 64-bit number in base 36. A lock file beside a
    // file is named like a temporary with the suffix "lock", and stays.
    if (suffix.isEmpty() || suffix.size() > 13 || suffix == QStringView(kLockSuffix))
        return false;
    for (const QChar c : suffix)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

int removeStaleTemporaries(const QString& folder, std::chrono::system_clock::time_point now,
                           std::chrono::seconds minAge) {
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isAtomicFileTemporary(it.fileName()))
            continue;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // A younger one may belong to a program writing now.
        if (std::chrono::system_clock::from_time_t(st.st_mtime) + minAge > now)
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace platform
