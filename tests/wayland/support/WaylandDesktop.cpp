#include "support/WaylandDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const QStringList kSessionNames{
    "XDG_RUNTIME_DIR",          "WAYLAND_DISPLAY",     "SWAYSOCK",
    "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"};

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
    // Every pixel of an output differs from its neighbours, from far-off
    // pixels and from the other output's.
    x += output * 2048;
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8)) & 0xFF);
}

WaylandDesktop::WaylandDesktop(bool second) : second_(second) {
    if (!startDesktop())
        return;
    configureOutputs();
}

WaylandDesktop::~WaylandDesktop() {
    // What the screen showed when a test failed, beside the test program.
    if (ok() && ::testing::Test::HasFailure()) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = test ? QString::fromUtf8(test->name()) : QStringLiteral("failed");
        screenshot().save(QStringLiteral(BILDFANG_WAYLAND_DIR "/%1.png").arg(name));
        QFile::copy(dir_.filePath("desktop.log"),
                    QStringLiteral(BILDFANG_WAYLAND_DIR "/%1.log").arg(name));
        const QString runtime = environment().value("XDG_RUNTIME_DIR");
        for (const QString& log : {QStringLiteral("sway.log"), QStringLiteral("portal.log")})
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "QT_QPA_PLATFORM",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        env.remove(name);
    desktop_.setProcessEnvironment(env);
    desktop_.setChildProcessModifier([] { ::setsid(); });
    desktop_.setStandardOutputFile(dir_.filePath("desktop.log"));
    desktop_.setStandardErrorFile(dir_.filePath("desktop.log"));
    desktop_.start(QStringLiteral(BILDFANG_BED_DIR "/desktop"), {"--env", envFile});
    if (!desktop_.waitForStarted(5000) ||
        !waitFor([&] { return QFile::exists(envFile) || desktop_.state() == QProcess::NotRunning; },
                 20000) ||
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
        const QString name = text.section('=', 0, 0), value = unquote(text.section('=', 1));
        if (name == "BILDFANG_BED_PORTAL")
            portalPid_ = value.toLongLong();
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
        pattern.save(paths.last(), "PNG", 10);
    }
    QStringList commands{"output HEADLESS-1 mode 1920x1080 position 0 0 bg " + paths[0] +
                         " stretch"};
    if (second_) {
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
        if (shot.size() != layout().size() * (second_ ? 2 : 1))
            return false;
        if (second_)
            return shot.pixel(3840 + 700, 500) == patternAt(1, 700, 500);
        return shot.pixel(700, 500) == patternAt(0, 700, 500);
    });
    if (!shown)
        error_ = "the pattern never showed on the outputs";
    return shown;
}

QProcessEnvironment WaylandDesktop::environment(const QStringList& extraEnv) const {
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
                                const QStringList& extraEnv) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(extraEnv));
    process->start(program, args);
    process->waitForStarted();
    children_.push_back(std::move(process));
    return children_.back().get();
}

std::vector<ShownWindow> WaylandDesktop::windows() const {
    std::vector<ShownWindow> out;
    const Result r = run("swaymsg", {"-r", "-t", "get_tree"});
    collect(QJsonDocument::fromJson(r.out).object(), out);
    return out;
}

QImage WaylandDesktop::screenshot() const {
    return QImage::fromData(run("grim", {"-t", "ppm", "-"}).out);
}

QImage WaylandDesktop::clipboardImage() const {
    const Result r = run("wl-paste", {"--no-newline", "--type", "image/png"}, 5000);
    return r.code == 0 ? QImage::fromData(r.out, "PNG") : QImage();
}

bool WaylandDesktop::stopPortal() {
    if (portalPid_ <= 0 || ::kill(static_cast<pid_t>(portalPid_), SIGTERM) != 0)
        return false;
    return waitFor([&] {
        return run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                 "string:org.freedesktop.portal.Desktop"})
            .out.contains("boolean false");
    });
}
