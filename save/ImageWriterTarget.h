#pragma once
// The file a picture is being written to (see platform::AtomicFile): the
// target is replaced only when commit() succeeds, and every failure becomes
// one error naming the format, the path and the cause. A stream (standard
// output into a pipe) takes the bytes as they come: nothing there can be
// replaced whole, and a failure says so all the same.
#include "platform/posix/AtomicFile.h"

#include <QString>

#include <cstddef>
#include <memory>

// The error every failed save throws: format, path and cause in one message.
[[noreturn]] void throwSaveError(const char* format, const QString& path, const QString& reason);

class PictureTarget {
public:
    // Throws bildfang::FileError when the file cannot be written at all.
    PictureTarget(const QString& path, const char* format);
    // Writes straight to the open descriptor `fd`, named `name` in errors.
    PictureTarget(int fd, const QString& name, const char* format);
    ~PictureTarget();

    // False once anything failed. The encoders' C callbacks cannot throw, so
    // they test this and give up through their own error path.
    bool write(const void* data, std::size_t size);
    // Flushes to the disk and renames the file over the target; throws on failure.
    void commit();

    // Throws the error for this save. A failed system call, when there was
    // one, is the real cause and wins over the encoder's own message.
    [[noreturn]] void fail(const QString& encoderMessage) const;

private:
    bool ok() const;
    QString errorText() const;

    QString path_;
    const char* format_;
    std::unique_ptr<platform::AtomicFile> file_;
    int streamFd_ = -1;
    int streamError_ = 0;
};
