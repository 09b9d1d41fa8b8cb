/*
 * Brings up a headless desktop in a process of its own, puts the known pattern on its screen and
 * gives the tests their view into it. The constructor starts the desktop, reads the session's
 * variables from a file the desktop writes, and waits until a screenshot shows the pattern; a
 * failure on the way is left in error_, which ok() reports. From then on programs are started with
 * those variables through environment(), by run() for short tools and by start() for programs that
 * stay. Window list, screenshots and clipboard take a different path for each kind of desktop. The
 * destructor saves evidence of a failed test first, then ends the programs and last the desktop.
 */
#include "support/WaylandDesktop.h"

#include "support/GnomeInput.h"
#include "support/Pattern.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The variables taken over from the session file. Other names in it, apart from the two
// BILDFANG_BED ones, are dropped, so a new variable must be added here to reach the programs.
const QStringList kSessionNames{"XDG_RUNTIME_DIR",
                                "WAYLAND_DISPLAY",
                                "SWAYSOCK",
                                "DBUS_SESSION_BUS_ADDRESS",
                                "XDG_CURRENT_DESKTOP",
                                "XDG_SESSION_TYPE",
                                "DBUS_SYSTEM_BUS_ADDRESS",
                                "DISPLAY",
                                "XAUTHORITY"};

// Walks sway's tree depth first. Workspaces and outputs are nodes too, but only windows carry a
// pid; the invisible ones, such as those on a hidden workspace, are left out. Floating windows sit
// in a list of their own, so both lists are followed.
void collect(const QJsonObject& node, std::vector<ShownWindow>& out) {
    if (node.contains("pid") && node.value("visible").toBool()) {
        const QJsonObject r = node.value("rect").toObject();
        out.push_back({node.value("name").toString(),
                       QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                             r.value("height").toInt()),
                       node.value("shell").toString(), node.value("fullscreen_mode").toInt() != 0});
    }
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(list).toArray())
            collect(child.toObject(), out);
}

QString unquote(QString value) {
    // printf %q quotes only what needs it; the values here are paths and names.
    value.remove('\\');
    if (value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// The condition is checked before the clock, so it runs at least once even with `ms` at 0. A slow
// condition, such as a screenshot, can carry the wait past `ms`, since the time is looked at only
// between two checks.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString builtProgram(const QString& name) {
    if (name == "bildfang")
        return QStringLiteral(BILDFANG_BIN_DIR "/bildfang");
    return QStringLiteral(BILDFANG_WAYLAND_DIR "/") + name;
}

QRgb WaylandDesktop::patternAt(int output, int x, int y) {
    return patternPixel(output, x, y);
}

WaylandDesktop::WaylandDesktop(bool second, DesktopKind kind) : second_(second), kind_(kind) {
    if (!startDesktop())
        return;
    if (kind_ == DesktopKind::Sway)
        configureOutputs();
    else
        showPattern();
}

WaylandDesktop::~WaylandDesktop() {
    // What the screen showed when a test failed, beside the test program.
    if (ok() && ::testing::Test::HasFailure()) {
        // This has to come before anything is ended: the screenshot needs the running compositor,
        // and the logs lie in folders that may go with the desktop.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = test ? QString::fromUtf8(test->name()) : QStringLiteral("failed");
        screenshot().save(QStringLiteral(BILDFANG_WAYLAND_DIR "/%1.png").arg(name));
        QFile::copy(dir_.filePath("desktop.log"),
                    QStringLiteral(BILDFANG_WAYLAND_DIR "/%1.log").arg(name));
        const QString runtime = environment().value("XDG_RUNTIME_DIR");
        // QFile::copy() just returns false for a log that does not exist, so one list serves all
        // three kinds of desktop.
        for (const QString& log :
             {QStringLiteral("sway.log"), QStringLiteral("portal.log"), QStringLiteral("kwin.log"),
              QStringLiteral("portal-kde.log"), QStringLiteral("gnome-shell.log")})
            QFile::copy(runtime + '/' + log,
                        QStringLiteral(BILDFANG_WAYLAND_DIR "/%1-%2").arg(name, log));
    }
    for (auto& child : children_)
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(3000);
        }
    if (desktop_.state() != QProcess::NotRunning) {
        // The desktop runs in a process group of its own: bus, compositor,
        // portal and what the bus started.
        const pid_t group = static_cast<pid_t>(desktop_.processId());
        ::kill(-group, SIGTERM);
        if (!desktop_.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            desktop_.waitForFinished(3000);
        }
    }
}

bool WaylandDesktop::startDesktop() {
    const QString envFile = dir_.filePath("session.env");
    // The tester's own display and bus are taken out, so that nothing in the new desktop connects
    // to the session the tests were started from.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "QT_QPA_PLATFORM",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        env.remove(name);
    desktop_.setProcessEnvironment(env);
    // Runs in the child before the program starts. setsid() makes it the leader of a new group
    // whose number is its pid, which the destructor needs to signal the bus, compositor and portal
    // together without hitting the tests.
    desktop_.setChildProcessModifier([] { ::setsid(); });
    desktop_.setStandardOutputFile(dir_.filePath("desktop.log"));
    desktop_.setStandardErrorFile(dir_.filePath("desktop.log"));
    // The appearance of the file given with --env is the sign that the session is up. The wait
    // below also ends when the process does, so a crash at the start does not cost the full
    // timeout.
    desktop_.start(QStringLiteral(BILDFANG_BED_DIR "/desktop"),
                   {"--kind",
                    kind_ == DesktopKind::Kde     ? "kde"
                    : kind_ == DesktopKind::Gnome ? "gnome"
                                                  : "sway",
                    "--env", envFile});
    // GNOME Shell may be started up to three times (see the bed), each
    // given up after its start hung for 20 s.
    if (!desktop_.waitForStarted(5000) ||
        !waitFor([&] { return QFile::exists(envFile) || desktop_.state() == QProcess::NotRunning; },
                 kind_ == DesktopKind::Sway ? 20000 : 150000) ||
        !QFile::exists(envFile)) {
        QFile log(dir_.filePath("desktop.log"));
        log.open(QIODevice::ReadOnly);
        error_ = "the desktop did not come up: " + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    QFile file(envFile);
    file.open(QIODevice::ReadOnly);
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        // Only the first '=' separates name and value, as a bus address has more of them:
        // DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus gives the value unix:path=/tmp/bus.
        const QString name = text.section('=', 0, 0), value = unquote(text.section('=', 1));
        if (name == "BILDFANG_BED_PORTAL")
            portalPid_ = value.toLongLong();
        else if (name == "BILDFANG_BED_HOME")
            home_ = value;
        else if (kSessionNames.contains(name))
            sessionEnv_ << name + '=' + value;
    }
    return true;
}

bool WaylandDesktop::configureOutputs() {
    QStringList paths;
    for (int output = 0; output < (second_ ? 2 : 1); ++output) {
        QImage pattern(1920, 1080, QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < pattern.width(); ++x)
                row[x] = patternAt(output, x, y);
        }
        paths << dir_.filePath(QStringLiteral("pattern%1.png").arg(output));
        // PNG is lossless, so the 10 affects only file size and speed, not the pixels that are
        // compared later.
        pattern.save(paths.last(), "PNG", 10);
    }
    QStringList commands{"output HEADLESS-1 mode 1920x1080 position 0 0 bg " + paths[0] +
                         " stretch"};
    if (second_) {
        // The second output must exist before a command can set its mode, scale and background.
        if (run("swaymsg", {"create_output"}).code != 0) {
            error_ = "swaymsg create_output failed";
            return false;
        }
        commands << "output HEADLESS-2 mode 1920x1080 scale 2 position 1920 0 bg " + paths[1] +
                        " stretch";
    }
    for (const QString& command : commands)
        if (const Result r = run("swaymsg", {command}); r.code != 0) {
            error_ = "swaymsg " + command + ": " + r.err + QString::fromLocal8Bit(r.out);
            return false;
        }
    // Up once the backgrounds show where they belong.
    const bool shown = waitFor([&] {
        const QImage shot = screenshot();
        // A screenshot has the highest scale of all outputs: with two of them 2880×1080 logical
        // becomes 5760×2160. Until the scale has been applied the size is wrong, and reading the
        // pixel below could fall outside the picture.
        if (shot.size() != layout().size() * (second_ ? 2 : 1))
            return false;
        // The second output begins at logical x 1920, which is 3840 at scale 2. There its own
        // pixels appear one to one, so the pattern can be compared directly.
        if (second_)
            return shot.pixel(3840 + 700, 500) == patternAt(1, 700, 500);
        return shot.pixel(700, 500) == patternAt(0, 700, 500);
    });
    if (!shown)
        error_ = "the pattern never showed on the outputs";
    return shown;
}

bool WaylandDesktop::showPattern() {
    QProcess* pattern = start(builtProgram("bildfang-wl-pattern"), {});
    // GNOME Shell starts in its overview, which Escape leaves. The input
    // session lasts as long as the desktop: mutter counts its keyboard as the
    // seat's only while it exists, and without a keyboard no window has the
    // keyboard focus.
    if (kind_ == DesktopKind::Gnome)
        gnomeInput_ = std::make_unique<GnomeInput>(environment().value("DBUS_SESSION_BUS_ADDRESS"));
    GnomeInput* keys = gnomeInput_.get();
    const bool shown = waitFor(
        [&] {
            // Three points far apart, in the middle, at the bottom right and near the top, so that
            // the pattern counts as shown only when it covers the screen and not while it is still
            // small or partly hidden.
            const QImage shot = screenshot();
            if (shot.size() == layout().size() && shot.pixel(700, 500) == patternAt(0, 700, 500) &&
                shot.pixel(1900, 1070) == patternAt(0, 1900, 1070) &&
                shot.pixel(960, 40) == patternAt(0, 960, 40))
                return true;
            // Key code 1 is Escape. It is sent again in each round, as the shell may not be ready
            // for the first one, and stops once the pattern shows, so no further Escape reaches
            // the programs of the test.
            if (keys)
                keys->command("key 1 down") && keys->command("key 1 up");
            return false;
        },
        30000);
    if (!shown) {
        const QImage shot = screenshot();
        // Size and colour tell the cases apart: 0x0 means that no screenshot could be taken,
        // another colour that something else was on the screen.
        error_ = QStringLiteral("the pattern never showed (screen %1x%2, at 700,500 %3 for %4): ")
                     .arg(shot.width())
                     .arg(shot.height())
                     .arg(shot.isNull() ? 0 : shot.pixel(700, 500), 0, 16)
                     .arg(patternAt(0, 700, 500), 0, 16) +
                 errorLog(pattern);
    }
    return shown;
}

QImage WaylandDesktop::kwinScreenshot() const {
    // KWin's own interface, which the bed opens to every client; it writes
    // the pixels down the pipe once it has answered.
    QDBusConnection bus = QDBusConnection::connectToBus(
        environment().value("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("bed-%1").arg(::getpid()));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    QVariantMap results;
    {
        // QDBusUnixFileDescriptor holds a duplicate of the write end. Both it and ends[1] must be
        // closed before the reading starts, hence the block around the message: read() reports the
        // end only when no writer is left, and this process would otherwise wait for itself.
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                           "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
        call << QVariantMap{{"include-cursor", false}, {"native-resolution", true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
        ::close(ends[1]);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            results = qdbus_cast<QVariantMap>(reply.arguments().first());
    }
    QByteArray bytes;
    char buffer[1 << 16];
    // Reads until the last writer closes the pipe. After a refused call there is none, so the loop
    // ends at once and the missing width below gives a null image.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(ends[0]);
    const int width = results.value("width").toInt(), height = results.value("height").toInt();
    const int stride = results.value("stride").toInt();
    // Rows may be padded, so the stride and not the width sets the size needed: 1080 rows of 7680
    // bytes take 8294400. Fewer bytes than that would let QImage read past the buffer.
    if (width <= 0 || height <= 0 || bytes.size() < qsizetype(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, stride,
                  static_cast<QImage::Format>(results.value("format").toInt()))
        .convertToFormat(QImage::Format_RGB32);
}

QImage WaylandDesktop::gnomeScreenshot() const {
    // GNOME Shell takes screenshots only for a few well-known names, among
    // them GNOME's own screenshot tool's, which this connection takes.
    const QString name = QStringLiteral("bed-shot-%1").arg(::getpid());
    // Declared outside the block, because the QDBusConnection inside it has to be gone before the
    // name is disconnected; Qt keeps a connection open while an object still refers to it.
    QImage shot;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(environment().value("DBUS_SESSION_BUS_ADDRESS"), name);
        if (!bus.registerService("org.gnome.Screenshot"))
            return {};
        const QString file = dir_.filePath("shot.png");
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
            "org.gnome.Shell.Screenshot", "Screenshot");
        // The shell writes the picture to this file itself, so it is a full path in the desktop's
        // temporary folder, and it is read only after the reply.
        call << false << false << file; // no pointer, no flash
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        bus.unregisterService("org.gnome.Screenshot");
        if (reply.type() == QDBusMessage::ReplyMessage) {
            shot = QImage(file).convertToFormat(QImage::Format_RGB32);
            QFile::remove(file);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return shot;
}

QProcessEnvironment WaylandDesktop::environment(const QStringList& extraEnv) const {
    // Built in layers in which the later one wins: the tests' own environment, the session's
    // variables, then `extraEnv`. The tester's DISPLAY is removed first, so one is set only if the
    // session or the caller names it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "BILDFANG_PLATFORM"})
        env.remove(name);
    for (const QStringList& list : {sessionEnv_, extraEnv})
        for (const QString& pair : list)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return env;
}

WaylandDesktop::Result WaylandDesktop::run(const QString& program, const QStringList& args,
                                           int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    Result result;
    // Also false when the program could not be started. In both cases the result keeps its code of
    // -1 and empty output, so callers need to check only the code.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QProcess* WaylandDesktop::start(const QString& program, const QStringList& args,
                                const QStringList& extraEnv, bool piped) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(extraEnv));
    if (!piped) {
        // The number is the index the process is about to get in children_, and errorLog() finds
        // the file by it. Entries must therefore not be removed or reordered.
        const QString log = dir_.filePath("child-" + QString::number(children_.size()));
        process->setStandardOutputFile(log + ".out");
        process->setStandardErrorFile(log + ".err");
    }
    process->start(program, args);
    process->waitForStarted();
    // The vector holds pointers, so the QProcess handed out stays where it is when more programs
    // are added. It remains owned here and must not be deleted by the caller.
    children_.push_back(std::move(process));
    return children_.back().get();
}

QString WaylandDesktop::errorLog(const QProcess* process) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == process) {
            // A piped program has no such file, so its log comes back empty.
            QFile log(dir_.filePath("child-" + QString::number(i) + ".err"));
            return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll())
                                                 : QString();
        }
    return {};
}

std::vector<ShownWindow> WaylandDesktop::windows() const {
    std::vector<ShownWindow> out;
    if (kind_ != DesktopKind::Sway)
        return out;
    const Result r = run("swaymsg", {"-r", "-t", "get_tree"});
    // If swaymsg fails, its output does not parse and the empty object yields no windows; callers
    // that poll simply try again.
    collect(QJsonDocument::fromJson(r.out).object(), out);
    return out;
}

QImage WaylandDesktop::screenshot() const {
    if (kind_ == DesktopKind::Kde)
        return kwinScreenshot();
    if (kind_ == DesktopKind::Gnome)
        return gnomeScreenshot();
    // PPM is uncompressed, which spares time in the loops that take one screenshot after another.
    // Failed tools yield a null image.
    return QImage::fromData(run("grim", {"-t", "ppm", "-"}).out);
}

QImage WaylandDesktop::clipboardImage() const {
    if (kind_ == DesktopKind::Gnome) {
        // mutter offers no clipboard to Wayland programs without the focus;
        // its Xwayland gets it, where xclip reads it.
        const Result r = run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, 5000);
        return r.code == 0 ? QImage::fromData(r.out, "PNG") : QImage();
    }
    const Result r = run("wl-paste", {"--no-newline", "--type", "image/png"}, 5000);
    return r.code == 0 ? QImage::fromData(r.out, "PNG") : QImage();
}

bool WaylandDesktop::stopPortal() {
    // The check for a positive pid matters: kill() with 0 would signal the tests' own process
    // group.
    if (portalPid_ <= 0 || ::kill(static_cast<pid_t>(portalPid_), SIGTERM) != 0)
        return false;
    // Waits for the bus to report that the portal's name has no owner, which is what its clients
    // see. A dbus-send that fails prints no "boolean false" and counts as not yet gone.
    return waitFor([&] {
        return run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                 "string:org.freedesktop.portal.Desktop"})
            .out.contains("boolean false");
    });
}
