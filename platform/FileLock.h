#pragma once
// An exclusive advisory lock (flock) on a small file, held for the life of
// the object: programs that take the same lock before a read-change-replace
// of a file take turns instead of undoing each other's change.
#include <QString>

namespace platform {

inline constexpr char16_t kLockSuffix[] = u"lock";

// ".<name>.lock" in the file's folder: hidden, and kept by
// removeStaleTemporaries().
QString lockFileBeside(const QString& file);

class FileLock {
public:
    // Makes the lock file when it is missing and waits for the lock. When the
    // lock file cannot be made (a read-only folder, say) nothing is locked:
    // the write that follows fails on its own, with its own message.
    explicit FileLock(const QString& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace platform
