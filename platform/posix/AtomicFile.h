#pragma once
// Writing a file so that it is either entirely old or entirely new: the bytes
// go to a temporary file in the target's folder, which is flushed to the disk
// and renamed over the target only by commit(). Dropped without commit(), the
// temporary file goes and the folder is as it was.
//
// Where the file system allows, the temporary file has no name (O_TMPFILE)
// until commit() links it as a hidden file just before the rename, so a
// program killed while writing leaves nothing behind; elsewhere it is a
// hidden file from the start, which removeStaleTemporaries() clears later.
//
// A link is followed, so the file it points to is replaced, not the link; a
// replaced file keeps its mode (and its owner, where we may set it); a file
// without any write permission bit (even for root, who may write anything),
// one the user may not write, or a folder, is refused.
#include <QByteArray>
#include <QString>

#include <chrono>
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
    bool openNamedTemporary();
    bool linkTemporary();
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

// True for a name that AtomicFile gives its temporary files: ".", the
// target's name, ".", and a random suffix of digits and small letters.
bool isAtomicFileTemporary(const QString& fileName);

// Removes, from `folder` only (not below), the temporary files of ours that a
// killed program left: regular files of this user named as above, last
// changed at least `minAge` before `now`. Returns how many went.
int removeStaleTemporaries(const QString& folder, std::chrono::system_clock::time_point now,
                           std::chrono::seconds minAge);

} // namespace platform
