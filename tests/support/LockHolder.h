#pragma once
// Another process (util-linux flock) holding an exclusive lock on a file
// until released: a stuck or stopped program, as the lock sees it.
#include <QProcess>
#include <QString>

class LockHolder {
public:
    explicit LockHolder(const QString& lockFile) {
        process_.start("flock", {"-x", lockFile, "-c", "echo held; read line"});
        if (process_.waitForReadyRead(10000))
            held_ = process_.readLine() == "held\n";
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The lock is taken (the process said so).
    bool held() const { return held_; }
    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
    bool held_ = false;
};
