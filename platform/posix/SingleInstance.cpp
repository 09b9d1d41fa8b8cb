#include "platform/posix/SingleInstance.h"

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
    QTimer* idle = nullptr; // hangs up on a caller that keeps quiet
    QByteArray line;
};

namespace {

const QByteArray kRequest = "capture ";
const QByteArray kModeRequest = "mode ";
const QByteArray kConfirmation = "ok\n";
// Our lines are a few bytes; a caller that sends more is not one of ours.
constexpr qsizetype kLongestLine = 64;
constexpr int kAcceptPauseMs = 200;
// A start sends its line right after connecting. Callers that keep quiet are
// not ours; many of them must not use up our descriptors or hide a real one.
constexpr std::size_t kMostCallers = 16;
constexpr int kCallerQuietMs = 2000;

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

// "capture <ms>" with the milliseconds as plain digits, at most `longestMs`;
// nothing for anything else.
std::optional<int> requestedDelay(const QByteArray& line, int longestMs) {
    const QByteArray request = line.trimmed();
    if (!request.startsWith(kRequest))
        return std::nullopt;
    const QByteArray digits = request.mid(kRequest.size());
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const int delayMs = digits.toInt(&ok);
    return ok && delayMs <= longestMs ? std::optional<int>(delayMs) : std::nullopt;
}

// "mode <ms> <words>": the delay as plain digits, then the mode's words in
// letters, digits and "-+x " only.
std::optional<std::pair<int, QString>> requestedMode(const QByteArray& line, int longestMs) {
    const QByteArray request = line.trimmed();
    if (!request.startsWith(kModeRequest))
        return std::nullopt;
    const QByteArray rest = request.mid(kModeRequest.size());
    const qsizetype space = rest.indexOf(' ');
    if (space <= 0)
        return std::nullopt;
    const std::optional<int> delayMs = requestedDelay(kRequest + rest.left(space), longestMs);
    const QByteArray mode = rest.mid(space + 1);
    const bool plain = !mode.isEmpty() && std::all_of(mode.begin(), mode.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ';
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

enum class Connect { Connected, Refused, TimedOut };

Connect connectTo(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return Connect::Connected;
        switch (errno) {
        case EISCONN:
            return Connect::Connected;
        case EINTR:
            continue;
        case EAGAIN: {
            // The listener's queue is full: it is busy or hangs. Knock again
            // shortly, until the time is up.
            if (deadline.hasExpired())
                return Connect::TimedOut;
            const qint64 left = deadline.remainingTime();
            ::poll(nullptr, 0, left < 0 ? 10 : int(std::min<qint64>(left, 10)));
            continue;
        }
        case EINPROGRESS:
        case EALREADY: {
            if (!waitFor(fd, POLLOUT, deadline))
                return Connect::TimedOut;
            int error = 0;
            socklen_t size = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0
                       ? Connect::Connected
                       : Connect::Refused;
        }
        default:
            // Nobody there (ENOENT), or a socket left behind (ECONNREFUSED).
            return Connect::Refused;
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
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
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

SingleInstance::SingleInstance(QString socketPath, int longestDelayMs)
    : path_(std::move(socketPath)), longestDelayMs_(longestDelayMs) {}

SingleInstance::~SingleInstance() {
    for (const std::unique_ptr<Caller>& caller : callers_) {
        delete caller->notifier;
        delete caller->idle;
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

SingleInstance::HandOver SingleInstance::handOver(int delayMs, int timeoutMs) const {
    return send(kRequest + QByteArray::number(delayMs) + '\n', timeoutMs);
}

SingleInstance::HandOver SingleInstance::handOverMode(int delayMs, const QString& mode,
                                                      int timeoutMs) const {
    // One line, or the listener would take its first part for the whole.
    if (mode.isEmpty() || mode.contains(QLatin1Char('\n')))
        return HandOver::NoAnswer;
    return send(kModeRequest + QByteArray::number(delayMs) + ' ' + mode.toLatin1() + '\n',
                timeoutMs);
}

SingleInstance::HandOver SingleInstance::send(const QByteArray& line, int timeoutMs) const {
    sockaddr_un address{};
    if (!socketAddress(path_, address))
        return HandOver::NobodyListens;
    // A negative time waits for as long as it takes.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0)
            return HandOver::NobodyListens;
        switch (connectTo(socket.get(), address, deadline)) {
        case Connect::Refused:
            return HandOver::NobodyListens;
        case Connect::TimedOut:
            return HandOver::NoAnswer;
        case Connect::Connected:
            break;
        }
        // The answer is one short line; a peer that keeps talking is not ours.
        QByteArray reply;
        bool hungUp = false;
        if (!sendAll(socket.get(), line, deadline)) {
            if (deadline.hasExpired())
                return HandOver::NoAnswer;
            hungUp = true;
        }
        char chunk[64];
        while (!hungUp && !reply.contains('\n') && reply.size() <= kLongestLine) {
            const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
            if (n > 0) {
                reply.append(chunk, n);
                continue;
            }
            if (n == 0) {
                hungUp = true;
                break;
            }
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                waitFor(socket.get(), POLLIN, deadline))
                continue;
            hungUp = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
        if (reply == kConfirmation)
            return HandOver::Taken;
        // Hung up without a word: the program is ending, or dropped us among
        // callers that said nothing. Knocking again tells which.
        if (!hungUp || !reply.isEmpty() || deadline.hasExpired())
            return HandOver::NoAnswer;
        const qint64 left = deadline.remainingTime();
        ::poll(nullptr, 0, left < 0 ? 10 : int(std::min<qint64>(left, 10)));
    }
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
        auto owned = std::make_unique<Caller>();
        Caller* caller = owned.get();
        caller->fd = fd;
        // Each caller is read as its bytes come: one that connects and then
        // says nothing holds up nobody, and is hung up on after a while.
        caller->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(caller->notifier, &QSocketNotifier::activated, this,
                [this, caller] { readFrom(caller); });
        caller->idle = new QTimer(this);
        caller->idle->setSingleShot(true);
        connect(caller->idle, &QTimer::timeout, this, [this, caller] { hangUp(caller); });
        caller->idle->start(kCallerQuietMs);
        callers_.push_back(std::move(owned));
        // A start has sent its line by now, as a rule: answered at once, it
        // cannot be pushed out by a crowd of quiet callers.
        readFrom(caller);
        // Too many at once: the one waiting longest goes.
        if (callers_.size() > kMostCallers)
            hangUp(callers_.front().get());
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
    const std::optional<int> delayMs = requestedDelay(line, longestDelayMs_);
    const auto mode = requestedMode(line, longestDelayMs_);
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
    caller->idle->stop();
    caller->idle->disconnect(this);
    caller->idle->deleteLater();
    ::close(caller->fd);
    std::erase_if(callers_,
                  [caller](const std::unique_ptr<Caller>& c) { return c.get() == caller; });
}

} // namespace platform
