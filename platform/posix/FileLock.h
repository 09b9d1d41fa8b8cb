#pragma once
// An exclusive advisory lock (flock) on a small file, held for the life of
// the object: programs that take the same lock before a read-change-replace
// of a file take turns instead of undoing each other's change.
#include <QString>

#include <chrono>

namespace platform {

inline constexpr char16_t kLockSuffix[] = u"lock";

// How long a lock is waited for. A program that holds one longer is stuck or
// stopped; waiting on would freeze our windows (and on the user-interface
// thread, a second start would take us for dead).
inline constexpr std::chrono::milliseconds kLockWait{2000};

// ".<name>.lock" in the file's folder: hidden, and kept by
// removeStaleTemporaries().
QString lockFileBeside(const QString& file);

class FileLock {
public:
    // Makes the lock file when it is missing and waits for the lock, at most
    // `bound`; busy() then says another program kept it. When the lock file
    // cannot be made (a read-only folder, say) nothing is locked: the write
    // that follows fails on its own, with its own message. A link in the lock
    // file's place is not followed (it may lead anywhere) and locks nothing.
    explicit FileLock(const QString& lockFile, std::chrono::milliseconds bound = kLockWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another program held the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

} // namespace platform
