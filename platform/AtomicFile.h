#pragma once
// Writing a file so that it is either entirely old or entirely new: the bytes
// go to a hidden temporary file in the target's folder, which is flushed to
// the disk and renamed over the target only by commit(). Dropped without
// commit(), the temporary file goes and the folder is as it was.
//
// A link is followed, so the file it points to is replaced, not the link; a
// replaced file keeps its mode (and its owner, where we may set it); a file
// the user made read-only, or a folder, is refused.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace platform {

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each is false once anything failed; error() then tells why. Writes are
    // buffered, so a failure may show only at a later write or at commit().
    bool ok() const { return error_ == 0; }
    bool write(const void* data, std::size_t size);
    bool commit();
    int error() const { return error_; }
    QString errorText() const;

private:
    bool flush();
    bool writeAll(const char* data, std::size_t size);
    bool failed(int error);

    QByteArray finalPath_;
    QByteArray tempPath_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    std::vector<char> buffer_;
};

} // namespace platform
