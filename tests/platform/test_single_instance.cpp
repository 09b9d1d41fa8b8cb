#include "platform/posix/SingleInstance.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::SingleInstance;
using HandOver = platform::SingleInstance::HandOver;

namespace {

// Runs the event loop until `done`, or gives up after `ms`.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        ::poll(nullptr, 0, 1);
    }
    return true;
}

// A hand-over from another thread, answered by this thread's event loop.
bool handOverThroughEventLoop(const QString& path, int delayMs) {
    std::future<bool> confirmed = std::async(std::launch::async, [&] {
        return SingleInstance(path).handOver(delayMs, 5000) == HandOver::Taken;
    });
    EXPECT_TRUE(pumpUntil(
        [&] { return confirmed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return confirmed.get();
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// A plain socket on the far end, for peers that do not behave like the program.
class RawSocket {
public:
    RawSocket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit RawSocket(int fd) : fd_(fd) {}
    ~RawSocket() { close(); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    int fd() const { return fd_; }
    bool connectTo(const QString& path) {
        const sockaddr_un address = addressOf(path);
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool bindTo(const QString& path) {
        const sockaddr_un address = addressOf(path);
        return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
    // Everything the listener says until it hangs up, with the event loop
    // running meanwhile; nullopt when it keeps the line open.
    std::optional<QByteArray> answerUntilHungUp() {
        QByteArray answer;
        bool ended = false;
        pumpUntil([&] {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 0) <= 0)
                return false;
            char chunk[256];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                answer.append(chunk, n);
            ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            return ended;
        });
        return ended ? std::optional<QByteArray>(answer) : std::nullopt;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct Listener {
    explicit Listener(const QString& path) : instance(path) {
        QObject::connect(&instance, &SingleInstance::captureRequested,
                         [this](int delayMs) { requests.push_back(delayMs); });
    }
    SingleInstance instance;
    std::vector<int> requests;
};

} // namespace

TEST(SingleInstance, HandOverIsConfirmedByTheListenerInTheEventLoop) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    Listener first(path);
    ASSERT_TRUE(first.instance.listen());

    // It keeps listening after each answer.
    EXPECT_TRUE(handOverThroughEventLoop(path, 0));
    EXPECT_TRUE(handOverThroughEventLoop(path, 2500));
    EXPECT_TRUE(handOverThroughEventLoop(path, 3600000));
    EXPECT_EQ(first.requests, (std::vector<int>{0, 2500, 3600000}));
}

TEST(SingleInstance, ModeRequestsReachTheListenerAsTheyWereSent) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    SingleInstance listener(path);
    std::vector<std::pair<int, QString>> modes;
    std::vector<int> captures;
    QObject::connect(&listener, &SingleInstance::modeRequested,
                     [&](int delayMs, const QString& mode) { modes.emplace_back(delayMs, mode); });
    QObject::connect(&listener, &SingleInstance::captureRequested,
                     [&](int delayMs) { captures.push_back(delayMs); });
    ASSERT_TRUE(listener.listen());

    const auto handOverMode = [&](int delayMs, const QString& mode) {
        std::future<bool> confirmed = std::async(std::launch::async, [&] {
            return SingleInstance(path).handOverMode(delayMs, mode, 5000) == HandOver::Taken;
        });
        EXPECT_TRUE(pumpUntil([&] {
            return confirmed.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        return confirmed.get();
    };
    // The longest a region can be written still fits a line.
    const QString longest = "region 999999999x999999999+999999999+999999999";
    EXPECT_TRUE(handOverMode(0, "full"));
    EXPECT_TRUE(handOverMode(3600000, longest));
    EXPECT_TRUE(handOverMode(500, "window no-frame"));
    // Nothing but the mode's own letters: no second line slipped in.
    EXPECT_FALSE(handOverMode(0, "full\ncapture 0"));
    EXPECT_FALSE(handOverMode(0, ""));
    EXPECT_EQ(modes, (std::vector<std::pair<int, QString>>{
                         {0, "full"}, {3600000, longest}, {500, "window no-frame"}}));
    EXPECT_TRUE(captures.empty());
}

TEST(SingleInstance, SocketIsForTheUserAloneWhateverTheUmask) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    const mode_t before = ::umask(0);
    SingleInstance instance(path);
    const bool listening = instance.listen();
    ::umask(before);
    ASSERT_TRUE(listening);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SingleInstance, SocketLeftBehindIsRefusedAtOnceAndTakenOver) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    {
        // A program that died: the file stays, nobody listens.
        RawSocket dead;
        ASSERT_TRUE(dead.bindTo(path));
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(SingleInstance(path).handOver(0, 3000), HandOver::NobodyListens);
    EXPECT_LT(clock.elapsed(), 1000);

    Listener next(path);
    ASSERT_TRUE(next.instance.listen());
    EXPECT_TRUE(handOverThroughEventLoop(path, 40));
    EXPECT_EQ(next.requests, std::vector<int>{40});
}

TEST(SingleInstance, SocketGoesWithTheListenerUnlessAnotherTookItOver) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    {
        SingleInstance alone(path);
        ASSERT_TRUE(alone.listen());
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    // One that did not answer in time was replaced; its end must not take
    // the new program's socket with it.
    auto hung = std::make_unique<SingleInstance>(path);
    ASSERT_TRUE(hung->listen());
    Listener successor(path);
    ASSERT_TRUE(successor.instance.listen());
    hung.reset();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(handOverThroughEventLoop(path, 7));
    EXPECT_EQ(successor.requests, std::vector<int>{7});
}

TEST(SingleInstance, RunsAloneWhenThereIsNoUsableSocket) {
    TempDir tmp;
    // sun_path holds 108 bytes; a cut name would be somebody else's socket.
    const QString tooLong = tmp.file(QString(120, QLatin1Char('x')) + ".socket");
    for (const QString& path : {QString(), tmp.file("nobody.socket"), tooLong}) {
        EXPECT_EQ(SingleInstance(path).handOver(0, 200), HandOver::NobodyListens)
            << path.toStdString();
    }
    EXPECT_FALSE(SingleInstance(QString()).listen());
    EXPECT_FALSE(SingleInstance(tooLong).listen());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST(SingleInstance, ListenerAnswersOnlyWellFormedRequestLines) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    Listener listener(path);
    ASSERT_TRUE(listener.instance.listen());

    struct Case {
        QByteArray sent;
        std::optional<int> delayMs; // nullopt: refused, hung up without an answer
    };
    const QByteArray padded = "capture " + QByteArray(55, '0') + "7"; // 64 bytes
    const Case cases[] = {
        {"capture 5\n", 5},
        {padded + "\n", 7},
        {"0" + padded + "\n", std::nullopt},               // 65 bytes, although it would parse
        {"capture " + QByteArray(100, '1'), std::nullopt}, // no end of line in sight
        {"capture -5\n", std::nullopt},
        {"capture\n", std::nullopt},
        {"capture \n", std::nullopt},
        {"capture x\n", std::nullopt},
        {"capture 5x\n", std::nullopt},
        {"capturex5\n", std::nullopt},
        {"capture +5\n", std::nullopt},
        {"capture 99999999999\n", std::nullopt},
        // No longer than the command line allows: an hour.
        {"capture 3600000\n", 3600000},
        {"capture 3600001\n", std::nullopt},
        {"capture 2147483647\n", std::nullopt},
        {"paste 5\n", std::nullopt},
        {"\n", std::nullopt},
    };
    for (const Case& c : cases) {
        listener.requests.clear();
        RawSocket peer;
        ASSERT_TRUE(peer.connectTo(path));
        peer.send(c.sent);
        const std::optional<QByteArray> answer = peer.answerUntilHungUp();
        ASSERT_TRUE(answer) << "still open after: " << c.sent.toStdString();
        if (c.delayMs) {
            EXPECT_EQ(*answer, "ok\n") << c.sent.toStdString();
            EXPECT_EQ(listener.requests, std::vector<int>{*c.delayMs}) << c.sent.toStdString();
        } else {
            EXPECT_EQ(*answer, "") << c.sent.toStdString();
            EXPECT_EQ(listener.requests, std::vector<int>{}) << c.sent.toStdString();
        }
    }
}

TEST(SingleInstance, ListenerWaitsForNoCallerAndForgetsThoseThatLeave) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    Listener listener(path);
    ASSERT_TRUE(listener.instance.listen());

    // Callers that say nothing, or half a line, stay connected meanwhile.
    RawSocket silent, halting;
    ASSERT_TRUE(silent.connectTo(path));
    ASSERT_TRUE(halting.connectTo(path));
    halting.send("capt");
    EXPECT_TRUE(handOverThroughEventLoop(path, 11));

    // The rest of the line in a later piece still counts.
    halting.send("ure 12\n");
    EXPECT_EQ(halting.answerUntilHungUp(), QByteArray("ok\n"));

    // Half a line, then gone.
    RawSocket leaving;
    ASSERT_TRUE(leaving.connectTo(path));
    leaving.send("capture 13");
    leaving.close();
    // A whole line, but gone before the answer: it cannot know that we took
    // the request, so it captures itself, and we must not as well.
    RawSocket impatient;
    ASSERT_TRUE(impatient.connectTo(path));
    impatient.send("capture 14\n");
    impatient.close();

    EXPECT_TRUE(handOverThroughEventLoop(path, 15));
    EXPECT_EQ(listener.requests, (std::vector<int>{11, 12, 15}));
}

TEST(SingleInstance, HandOverIsTrueOnlyForTheConfirmation) {
    TempDir tmp;
    struct Case {
        std::vector<QByteArray> replyPieces;
        HandOver outcome;
    };
    // Whatever answers is alive: only a confirmation counts, and nothing
    // else makes its socket free for the taking.
    const Case cases[] = {
        {{"ok\n"}, HandOver::Taken},      {{"o", "k\n"}, HandOver::Taken},
        {{}, HandOver::NoAnswer},     // hangs up without a word, then takes no call
        {{"ok"}, HandOver::NoAnswer}, // hangs up mid-line
        {{"no\n"}, HandOver::NoAnswer},   {{"ok\nmore\n"}, HandOver::NoAnswer},
        {{"okay\n"}, HandOver::NoAnswer}, {{QByteArray(200, 'o')}, HandOver::NoAnswer},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A socket for each: a caller knocking again must not reach the next peer.
        const QString path = tmp.file(QString("bildfang-%1.socket").arg(++number));
        RawSocket server;
        ASSERT_TRUE(server.bindTo(path));
        ASSERT_EQ(::listen(server.fd(), 4), 0);
        QByteArray request;
        std::thread peer([&] {
            RawSocket caller(::accept4(server.fd(), nullptr, nullptr, SOCK_CLOEXEC));
            char chunk[64];
            while (!request.contains('\n')) {
                const ssize_t n = ::recv(caller.fd(), chunk, sizeof chunk, 0);
                if (n <= 0)
                    return;
                request.append(chunk, n);
            }
            for (const QByteArray& piece : c.replyPieces) {
                ::send(caller.fd(), piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        EXPECT_EQ(SingleInstance(path).handOver(1234, 1000), c.outcome) << c.replyPieces.size();
        peer.join();
        EXPECT_EQ(request, "capture 1234\n");
    }
}

TEST(SingleInstance, HandOverGivesUpOnAListenerThatNeverAnswers) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    // Listening, but never accepting: the program hangs.
    RawSocket server;
    ASSERT_TRUE(server.bindTo(path));
    ASSERT_EQ(::listen(server.fd(), 4), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(SingleInstance(path).handOver(0, 300), HandOver::NoAnswer);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(SingleInstance, ListenerLeavesNoDescriptorsBehind) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size();
    };
    QCoreApplication::processEvents();
    const qsizetype before = openDescriptors();
    {
        RawSocket waiting;
        {
            Listener listener(path);
            ASSERT_TRUE(listener.instance.listen());
            EXPECT_TRUE(handOverThroughEventLoop(path, 1));
            RawSocket refused;
            ASSERT_TRUE(refused.connectTo(path));
            refused.send("nonsense\n");
            EXPECT_EQ(refused.answerUntilHungUp(), QByteArray());
            // Still connected when the listener ends.
            ASSERT_TRUE(waiting.connectTo(path));
            pumpUntil([] { return false; }, 50);
        }
        // Its end hangs up on the caller still waiting.
        EXPECT_EQ(waiting.answerUntilHungUp(), QByteArray());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(SingleInstance, ACallerThatKeepsQuietIsHungUpOn) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    Listener listener(path);
    ASSERT_TRUE(listener.instance.listen());
    RawSocket quiet, halting;
    ASSERT_TRUE(quiet.connectTo(path));
    ASSERT_TRUE(halting.connectTo(path));
    halting.send("capture 5");
    EXPECT_EQ(quiet.answerUntilHungUp(), QByteArray());
    EXPECT_EQ(halting.answerUntilHungUp(), QByteArray());
    EXPECT_TRUE(listener.requests.empty());
}

TEST(SingleInstance, AFloodOfQuietCallersNeitherUsesUpDescriptorsNorHidesARealRequest) {
    TempDir tmp;
    const QString path = tmp.file("bildfang.socket");
    Listener listener(path);
    ASSERT_TRUE(listener.instance.listen());

    // The flood comes from another process, with descriptors of its own.
    struct Flood {
        pid_t pid = -1;
        int gate = -1; // closing it ends the flood
        ~Flood() {
            if (gate >= 0)
                ::close(gate);
            if (pid > 0)
                ::waitpid(pid, nullptr, 0);
        }
    } flood;
    int gate[2];
    int ready[2];
    ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    constexpr int kCallers = 400;
    flood.pid = ::fork();
    ASSERT_GE(flood.pid, 0);
    if (flood.pid == 0) {
        // Only plain system calls here: connect, say nothing, wait for the end.
        ::close(gate[1]);
        ::close(ready[0]);
        const sockaddr_un address = addressOf(path);
        for (int i = 0; i < kCallers; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        char byte = 'r';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(gate[0], &byte, 1);
        ::_exit(0);
    }
    ::close(gate[0]);
    ::close(ready[1]);
    flood.gate = gate[1];

    // Few descriptors to spare here, as for a program with many files open.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const rlim_t inUse =
        rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
    rlimit tight = before;
    tight.rlim_cur = inUse + 48;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{before};

    // Its connects may wait for room in the queue: the event loop makes it.
    const bool allConnected = pumpUntil(
        [&] {
            pollfd entry{ready[0], POLLIN, 0};
            return ::poll(&entry, 1, 0) > 0;
        },
        20000);
    ::close(ready[0]);
    ASSERT_TRUE(allConnected);

    EXPECT_TRUE(handOverThroughEventLoop(path, 21));
    EXPECT_EQ(listener.requests, std::vector<int>{21});
}
