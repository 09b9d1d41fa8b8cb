/*
 * Sends the bytes of an encoded picture either to a platform::AtomicFile or straight to an open
 * descriptor. The constructor used settles the route for good, and file_ is null on the stream
 * route. write() reports a failure by its result, while commit() and fail() turn it into the
 * thrown error.
 */
#include "save/ImageWriterTarget.h"

#include "base/Errors.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

void throwSaveError(const char* format, const QString& path, const QString& reason) {
    throw bildfang::FileError(
        QStringLiteral("Die Datei \"%1\" kann nicht als %2 gespeichert werden: %3")
            .arg(QDir::toNativeSeparators(path), QLatin1String(format), reason)
            .toStdString());
}

// The format is kept as a bare pointer, so the string must outlive the target.
PictureTarget::PictureTarget(const QString& path, const char* format)
    : path_(path), format_(format), file_(std::make_unique<platform::AtomicFile>(path)) {
    if (!file_->ok())
        throwSaveError(format_, path_, file_->errorText());
}

PictureTarget::PictureTarget(int fd, const QString& name, const char* format)
    : path_(name), format_(format), streamFd_(fd) {}

PictureTarget::~PictureTarget() = default;

bool PictureTarget::write(const void* data, std::size_t size) {
    if (file_)
        return file_->write(data, size);
    if (streamError_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    // A pipe may take fewer bytes than offered: if 4096 of 10000 go out, the next round offers the
    // remaining 5904.
    while (size > 0) {
        const ssize_t n = ::write(streamFd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept so that later writes stop at once and errorText() can name the cause after
            // errno has changed.
            streamError_ = errno;
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool PictureTarget::ok() const {
    return file_ ? file_->ok() : streamError_ == 0;
}

QString PictureTarget::errorText() const {
    return file_ ? file_->errorText() : QString::fromLocal8Bit(std::strerror(streamError_));
}

void PictureTarget::commit() {
    if (file_ ? !file_->commit() : streamError_ != 0)
        throwSaveError(format_, path_, errorText());
}

void PictureTarget::fail(const QString& encoderMessage) const {
    if (!ok())
        throwSaveError(format_, path_, errorText());
    throwSaveError(format_, path_,
                   encoderMessage.isEmpty() ? QStringLiteral("Schreibfehler") : encoderMessage);
}
