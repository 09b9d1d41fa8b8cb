#include "platform/posix/FileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

QString lockFileBeside(const QString& file) {
    const QFileInfo info(file);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') +
                               QString::fromUtf16(kLockSuffix));
}

namespace {

// A wait for the lock on a thread of its own: flock() blocks without a time
// limit, and a waiter that only tries now and then may never catch the moment
// a busy writer lets go. Given up, the wait is left to end on its own, and
// lets the lock go at once when it comes.
struct LockWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool got = false;
    bool abandoned = false;
};

bool onUserInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// On the user-interface thread the windows go on painting while we wait (a
// frozen window looks like a hung program), but nothing the user does is
// handled before the wait is over: it stays queued, in order. Socket
// notifiers wait too, so no request from another start runs in between.
bool waitFor(LockWait& wait, std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const bool paint = onUserInterfaceThread();
    const auto slice = paint ? std::chrono::milliseconds(15) : bound;
    const Clock::time_point end = Clock::now() + bound;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(wait.mutex);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (wait.changed.wait_for(guard, std::min(slice, std::max(left, {})),
                                      [&] { return wait.done; }))
                return true;
        }
        if (Clock::now() >= end)
            return false;
        if (paint)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers);
    }
}

} // namespace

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
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        fd_ = fd;
        return;
    }
    if (errno != EWOULDBLOCK) {
        ::close(fd);
        return;
    }

    auto wait = std::make_shared<LockWait>();
    try {
        std::thread([wait, fd] {
            int r;
            do
                r = ::flock(fd, LOCK_EX);
            while (r != 0 && errno == EINTR);
            const std::lock_guard<std::mutex> guard(wait->mutex);
            wait->done = true;
            wait->got = r == 0;
            if (wait->abandoned || !wait->got)
                ::close(fd);
            wait->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
        busy_ = true;
        return;
    }
    if (waitFor(*wait, bound)) {
        if (wait->got)
            fd_ = fd;
        return;
    }
    const std::lock_guard<std::mutex> guard(wait->mutex);
    if (wait->done) {
        // It came between the last look and now.
        if (wait->got)
            fd_ = fd;
        return;
    }
    // The descriptor is the waiting thread's now: it closes it.
    wait->abandoned = true;
    busy_ = true;
}

FileLock::~FileLock() {
    // Closing the last descriptor lets the lock go.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform
