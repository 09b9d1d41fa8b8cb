#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace platform {

struct SingleInstance::Caller {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray line;
};

namespace {

const QByteArray kRequest = "capture ";
const QByteArray kModeRequest = "mode ";
const QByteArray kConfirmation = "ok\n";
// Our lines are a few bytes; a caller that sends more is not one of ours.
constexpr qsizetype kLongestLine = 64;
constexpr int kAcceptPauseMs = 200;

// "host:0.0" and ":0" are the same display; the screen number does not count.
QString displayKey(const QString& display) {
    QString key = display;
    key.remove(QRegularExpression(QStringLiteral("\\.[0-9]+$")));
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return key;
}

// Our own folder: made by us or already ours, not a link, closed to others.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// "capture <ms>" with the milliseconds as plain digits; nothing for anything else.
std::optional<int> requestedDelay(const QByteArray& line) {
    const QByteArray request = line.trimmed();
    if (!request.startsWith(kRequest))
        return std::nullopt;
    const QByteArray digits = request.mid(kRequest.size());
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const int delayMs = digits.toInt(&ok);
    return ok ? std::optional<int>(delayMs) : std::nullopt;
}

// "mode <ms> <words>": the delay as plain digits, then the mode's words in
// letters, digits and "-+x " only.
std::optional<std::pair<int, QString>> requestedMode(const QByteArray& line) {
    const QByteArray request = line.trimmed();
    if (!request.startsWith(kModeRequest))
        return std::nullopt;
    const QByteArray rest = request.mid(kModeRequest.size());
    const qsizetype space = rest.indexOf(' ');
    if (space <= 0)
        return std::nullopt;
    const std::optional<int> delayMs = requestedDelay(kRequest + rest.left(space));
    const QByteArray mode = rest.mid(space + 1);
    const bool plain = !mode.isEmpty() && std::all_of(mode.begin(), mode.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' ||
               c == ' ';
    });
    if (!delayMs || !plain)
        return std::nullopt;
    return std::make_pair(*delayMs, QString::fromLatin1(mode));
}

// False when the path does not fit: a shortened one would name another socket.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0') || name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// True once `fd` is ready for `events` (or has failed, which the next call
// then reports); false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int result = ::poll(&entry, 1, left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

bool connectTo(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        switch (errno) {
        case EISCONN:
            return true;
        case EINTR:
            continue;
        case EAGAIN: {
            // The listener's queue is full: it is busy or hangs. Knock again
            // shortly, until the time is up.
            if (deadline.hasExpired())
                return false;
            const qint64 left = deadline.remainingTime();
            ::poll(nullptr, 0, left < 0 ? 10 : int(std::min<qint64>(left, 10)));
            continue;
        }
        case EINPROGRESS:
        case EALREADY: {
            int error = 0;
            socklen_t size = sizeof error;
            return waitFor(fd, POLLOUT, deadline) &&
                   ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        default:
            // Nobody there (ENOENT), or a socket left behind (ECONNREFUSED).
            return false;
        }
    }
}

// Writes all of `data`, waiting for room until the deadline. Never raises
// SIGPIPE: a peer that has gone is a failed write, not the end of us.
bool sendAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

} // namespace

QString instanceSocketPath(const QString& runtimeFolder, const QString& display) {
    if (runtimeFolder.isEmpty())
        return {};
    const QString key = displayKey(display);
    return QDir(runtimeFolder)
        .filePath(key.isEmpty() ? QStringLiteral("bildfang.socket")
                                : QStringLiteral("bildfang-%1.socket").arg(key));
}

QString instanceRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    // Without one, a folder in /tmp that only we can enter; one that someone
    // else made first is not used.
    const QByteArray own = "/tmp/bildfang-" + QByteArray::number(::getuid());
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QString instanceSocketPath() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return instanceSocketPath(instanceRuntimeFolder(), display);
}

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    for (const std::unique_ptr<Caller>& caller : callers_) {
        delete caller->notifier;
        ::close(caller->fd);
    }
    if (listenFd_ < 0)
        return;
    delete listener_;
    ::close(listenFd_);
    // Our socket goes with us, so a later start need not wait for a refusal.
    // One that a later start put in its place (when we did not answer in
    // time) is that program's, and stays.
    const QByteArray name = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        static_cast<unsigned long long>(st.st_dev) == socketDevice_ &&
        static_cast<unsigned long long>(st.st_ino) == socketInode_)
        ::unlink(name.constData());
}

bool SingleInstance::handOver(int delayMs, int timeoutMs) const {
    return send(kRequest + QByteArray::number(delayMs) + '\n', timeoutMs);
}

bool SingleInstance::handOverMode(int delayMs, const QString& mode, int timeoutMs) const {
    // One line, or the listener would take its first part for the whole.
    if (mode.isEmpty() || mode.contains(QLatin1Char('\n')))
        return false;
    return send(kModeRequest + QByteArray::number(delayMs) + ' ' + mode.toLatin1() + '\n',
                timeoutMs);
}

bool SingleInstance::send(const QByteArray& line, int timeoutMs) const {
    sockaddr_un address{};
    if (!socketAddress(path_, address))
        return false;
    // A negative time waits for as long as it takes.
    const QDeadlineTimer deadline(timeoutMs);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0 || !connectTo(socket.get(), address, deadline))
        return false;
    if (!sendAll(socket.get(), line, deadline))
        return false;
    // The answer is one short line; a peer that keeps talking is not ours.
    QByteArray reply;
    char chunk[64];
    while (!reply.contains('\n') && reply.size() <= kLongestLine) {
        const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (n > 0) {
            reply.append(chunk, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket.get(), POLLIN, deadline))
            continue;
        break;
    }
    return reply == kConfirmation;
}

bool SingleInstance::listen() {
    if (listenFd_ >= 0)
        return true;
    sockaddr_un address{};
    if (!socketAddress(path_, address))
        return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return false;
    // Called with the turn held, after nobody answered: whatever is there is stale.
    ::unlink(address.sun_path);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    // Closed to everyone else before it takes callers: a socket that is bound
    // but not yet listening refuses every connection. Setting the mode here
    // rather than through the umask leaves the other threads' files alone.
    struct stat st {};
    if (::chmod(address.sun_path, 0600) != 0 || ::lstat(address.sun_path, &st) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        return false;
    }
    socketDevice_ = st.st_dev;
    socketInode_ = st.st_ino;
    listenFd_ = socket.release();
    listener_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::acceptCallers);
    return true;
}

void SingleInstance::acceptCallers() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, say: the caller still waiting would wake
                // us again at once, round and round; look again a little later.
                listener_->setEnabled(false);
                QTimer::singleShot(kAcceptPauseMs, listener_,
                                   [listener = listener_] { listener->setEnabled(true); });
            }
            return;
        }
        auto caller = std::make_unique<Caller>();
        caller->fd = fd;
        // Each caller is read as its bytes come: one that connects and then
        // says nothing holds up nobody.
        caller->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(caller->notifier, &QSocketNotifier::activated, this,
                [this, c = caller.get()] { readFrom(c); });
        callers_.push_back(std::move(caller));
    }
}

void SingleInstance::readFrom(Caller* caller) {
    bool ended = false;
    char chunk[128];
    while (!caller->line.contains('\n') && caller->line.size() <= kLongestLine) {
        const ssize_t n = ::recv(caller->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            caller->line.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const qsizetype end = caller->line.indexOf('\n');
    if (end < 0) {
        if (ended || caller->line.size() > kLongestLine)
            hangUp(caller);
        return;
    }
    const QByteArray line = end <= kLongestLine ? caller->line.left(end) : QByteArray();
    const std::optional<int> delayMs = requestedDelay(line);
    const auto mode = requestedMode(line);
    // Never waits: three bytes into a fresh socket go at once. A caller that
    // has gone already cannot learn that we took its request, and runs alone;
    // a capture from us as well would be one too many.
    const bool confirmed =
        (delayMs || mode) && sendAll(caller->fd, kConfirmation, QDeadlineTimer(0));
    hangUp(caller);
    if (confirmed && delayMs)
        emit captureRequested(*delayMs);
    if (confirmed && mode)
        emit modeRequested(mode->first, mode->second);
}

void SingleInstance::hangUp(Caller* caller) {
    // Deleted later: this may run inside the notifier's own signal.
    caller->notifier->setEnabled(false);
    caller->notifier->disconnect(this);
    caller->notifier->deleteLater();
    ::close(caller->fd);
    std::erase_if(callers_,
                  [caller](const std::unique_ptr<Caller>& c) { return c.get() == caller; });
}

} // namespace platform
