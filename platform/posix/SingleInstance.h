#pragma once
// One running program per user and display: the first start listens on a
// local socket in the user's runtime folder; a later start hands its request
// to it and ends. A socket left behind by a program that died is taken over.
// A start decides whether it is the first while it holds a FileLock on
// lockFileBeside(socket), so two starts at once cannot both become the first.
// A program that listens but answers slowly keeps its socket: only one that
// is gone (the connection refused) is replaced.
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

// "<runtime>/bildfang-<display>.socket". `display` is DISPLAY or
// WAYLAND_DISPLAY; one user may run one program on each of several displays.
QString instanceSocketPath(const QString& runtimeFolder, const QString& display);

// $XDG_RUNTIME_DIR, else a folder of our own (mode 0700) in /tmp; empty when
// neither is safe to use, and then every start runs on its own.
QString instanceRuntimeFolder();
QString instanceSocketPath();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How a hand-over went.
    enum class HandOver {
        Taken,         // the running program confirmed the request
        NobodyListens, // no socket, or one left behind: this start is the first
        NoAnswer,      // a program listens but did not confirm in time: it is
                       // busy or stuck, and its socket is not to be taken
    };

    // Requests asking for a longer delay than `longestDelayMs` are refused.
    explicit SingleInstance(QString socketPath, int longestDelayMs = 3600 * 1000);
    ~SingleInstance() override;

    // Asks the program listening on the socket for a new capture after
    // `delayMs`, waiting at most `timeoutMs` for its confirmation. Needs no
    // event loop.
    HandOver handOver(int delayMs, int timeoutMs = 3000) const;
    // Asks it for a capture without the overlay, `mode` being one word or
    // two without line breaks (see modeLine). A program too old to know
    // modes does not confirm.
    HandOver handOverMode(int delayMs, const QString& mode, int timeoutMs = 3000) const;
    // Listens for later starts, replacing a socket left behind (called only
    // after handOver found nobody listening). False when the socket cannot be
    // made; the program then just runs alone.
    bool listen();

signals:
    void captureRequested(int delayMs);
    void modeRequested(int delayMs, const QString& mode);

private:
    struct Caller;

    HandOver send(const QByteArray& line, int timeoutMs) const;

    void acceptCallers();
    void readFrom(Caller* caller);
    void hangUp(Caller* caller);

    QString path_;
    int longestDelayMs_;
    // Plain sockets rather than Qt Network: that library and the ones it
    // brings would be loaded at every start, before the first window.
    int listenFd_ = -1;
    QSocketNotifier* listener_ = nullptr;
    // The socket file as made, so that we remove it only while it is ours.
    unsigned long long socketDevice_ = 0;
    unsigned long long socketInode_ = 0;
    std::vector<std::unique_ptr<Caller>> callers_;
};

} // namespace platform
