#pragma once
// The file a picture is being written to: a hidden temporary file in the
// target's folder that is renamed over the target only when commit()
// succeeds. Dropped without commit(), it removes the temporary file, so a
// failed save leaves the folder as it was.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

// The error every failed save throws: format, path and cause in one message.
[[noreturn]] void throwSaveError(const char* format, const QString& path, const QString& reason);

class PictureTarget {
public:
    // Throws bildfang::FileError when the temporary file cannot be made.
    PictureTarget(const QString& path, const char* format);
    ~PictureTarget();
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    // False once anything failed. The encoders' C callbacks cannot throw, so
    // they test this and give up through their own error path.
    bool write(const void* data, std::size_t size);
    // Flushes to the disk and renames the file over the target; throws on failure.
    void commit();

    // Throws the error for this save. A failed system call, when there was
    // one, is the real cause and wins over the encoder's own message.
    [[noreturn]] void fail(const QString& encoderMessage) const;

private:
    bool flush();
    bool writeAll(const char* data, std::size_t size);
    bool failed(int error);

    QString path_;
    const char* format_;
    QByteArray finalPath_;
    QByteArray tempPath_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    std::vector<char> buffer_;
};
