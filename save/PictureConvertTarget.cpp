#include "save/PictureConvertTarget.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t bufferSize = 64 * 1024;

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A link is followed to its end, so saving through it replaces the picture
// it points to rather than the link.
QByteArray finalPathOf(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved))
            target = resolved;
    }
    return target;
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? file.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Hidden, so that a file manager showing the folder does not offer the half
// written picture.
QByteArray tempNameBeside(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    // Shortened so that a name near the file system's limit still leaves
    // room for the dot and the random suffix.
    return target.left(slash + 1) + '.' + target.mid(slash + 1).left(200) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

void throwSaveError(const char* format, const QString& path, const QString& reason) {
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht als %2 gespeichert werden: %3")
                                  .arg(QDir::toNativeSeparators(path), QLatin1String(format), reason)
                                  .toStdString());
}

PictureTarget::PictureTarget(const QString& path, const char* format)
    : path_(path), format_(format), finalPath_(finalPathOf(path)) {
    buffer_.reserve(bufferSize);
    struct stat existing {};
    const bool exists = ::stat(finalPath_.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throwSaveError(format_, path_, reasonOf(EISDIR));
    // A file the user made read-only is not replaced behind their back.
    if (exists && ::access(finalPath_.constData(), W_OK) != 0)
        throwSaveError(format_, path_, reasonOf(errno));

    // 0666 lets the umask and the folder's default ACL decide, as for any
    // new file; a replaced file keeps its own mode.
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        tempPath_ = tempNameBeside(finalPath_);
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        tempPath_.clear();
        throwSaveError(format_, path_, reasonOf(error));
    }
    if (exists) {
        ::fchmod(fd_, existing.st_mode & 07777);
        // Only root can hand the file back to its owner; anyone else owns it
        // already. Neither is a reason to refuse the save.
        [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
    }
}

PictureTarget::~PictureTarget() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.isEmpty())
        ::unlink(tempPath_.constData());
}

bool PictureTarget::failed(int error) {
    error_ = error;
    return false;
}

bool PictureTarget::write(const void* data, std::size_t size) {
    if (error_ != 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > bufferSize && !flush())
        return false;
    if (size >= bufferSize)
        return writeAll(bytes, size);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool PictureTarget::flush() {
    if (!writeAll(buffer_.data(), buffer_.size()))
        return false;
    buffer_.clear();
    return true;
}

bool PictureTarget::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void PictureTarget::commit() {
    if (error_ == 0 && flush() && ::fsync(fd_) != 0)
        failed(errno);
    // close() is where some file systems (NFS) report a failed write.
    if (::close(fd_) != 0 && error_ == 0)
        failed(errno);
    fd_ = -1;
    if (error_ == 0 && ::rename(tempPath_.constData(), finalPath_.constData()) != 0)
        failed(errno);
    if (error_ != 0)
        throwSaveError(format_, path_, reasonOf(error_));
    committed_ = true;
    syncFolderOf(finalPath_);
}

void PictureTarget::fail(const QString& encoderMessage) const {
    if (error_ != 0)
        throwSaveError(format_, path_, reasonOf(error_));
    throwSaveError(format_, path_, encoderMessage.isEmpty() ? QStringLiteral("Schreibfehler") : encoderMessage);
}
