// The program as a desktop application: one instance per display, the
// command line's delay, and a clipboard that outlives the program.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

// Runs the built program on X servers of its own and checks what its processes do to each other
// and what stays behind when one ends. The OneInstance tests give every start the same temporary
// XDG_RUNTIME_DIR, so that a later start meets the socket or lock of an earlier one. The clipboard
// tests keep the copied picture as a reference, end the program and then ask the display for the
// picture again, with /proc telling whether a helper process is serving it.
const QRect kRegion(300, 200, 240, 160);

// The processes of `program` running on this display.
QList<qint64> processesOf(const QString& program, const XServer& x) {
    // The exe links in /proc name the real file, so a build path that goes through symlinks has to
    // be resolved before the two can compare equal.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Entries such as "self" are no numbers and would name a process twice. A process that
        // ended since the listing has no link target left and drops out here too.
        if (!numeric || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != wanted)
            continue;
        QFile environ("/proc/" + entry + "/environ");
        // The environment is a run of NAME=value entries separated by NUL bytes. Comparing whole
        // entries keeps display :1 from matching :10.
        if (environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains("DISPLAY=" + x.name().toUtf8()))
            found << pid;
    }
    return found;
}

// `type` is the target asked of the clipboard's owner, `format` the decoder Qt is to use. Output
// that does not decode gives a null image.
QImage clipboardAs(const XServer& x, const char* type, const char* format) {
    QProcess xclip;
    xclip.setProcessEnvironment(x.environment());
    xclip.start("xclip", {"-selection", "clipboard", "-t", type, "-o"});
    xclip.waitForFinished(5000);
    return QImage::fromData(xclip.readAllStandardOutput(), format);
}

// QImage counts pictures of different pixel formats as unequal. Bringing both sides to RGB32
// leaves only size and colours to compare, whichever format each was decoded to.
QImage opaque(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(OneInstance, ASecondStartMakesTheRunningProgramCaptureAndEnds) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QTemporaryDir runtime;
    const QStringList env{"XDG_RUNTIME_DIR=" + runtime.path()};
    Bildfang first(x, env);
    ASSERT_FALSE(first.cut(kRegion).isEmpty());
    // With the first capture's overlay gone, one seen later must have been raised by the second
    // start.
    ASSERT_TRUE(waitFor([&] { return !first.overlayUp(); }));

    QElapsedTimer timer;
    timer.start();
    const auto second = x.run(builtProgram("bildfang"), {}, 10000, env);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_LT(timer.elapsed(), 3000);
    // The running one behaves as after "Neu": the overlay is up, the viewer gone.
    EXPECT_TRUE(waitFor([&] { return first.overlayUp() && first.viewer().isEmpty(); }));
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(OneInstance, ASocketLeftByACrashDoesNotBlockTheNextStart) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QTemporaryDir runtime;
    const QStringList env{"XDG_RUNTIME_DIR=" + runtime.path()};
    {
        // SIGKILL cannot be caught, so no cleanup of the program's own runs. The inner block ends
        // this instance before the next starts, while `runtime` lives on with what was left in it.
        Bildfang crashed(x, env);
        ASSERT_TRUE(waitFor([&] { return crashed.overlayUp() && crashed.mainUp(); }));
        ::kill(static_cast<pid_t>(crashed.process().processId()), SIGKILL);
        ASSERT_TRUE(crashed.ended());
    }
    // QDir lists sockets only under the System filter. Without exactly one left over, the start
    // below would prove nothing.
    const QStringList sockets = QDir(runtime.path()).entryList({"bildfang-*.socket"}, QDir::System);
    ASSERT_EQ(sockets.size(), 1) << "the crash left its socket behind";

    Bildfang next(x, env);
    ASSERT_TRUE(waitFor([&] { return next.overlayUp() && next.mainUp(); }));
    EXPECT_EQ(next.process().state(), QProcess::Running);
    // And it answers the start after it.
    EXPECT_EQ(x.run(builtProgram("bildfang"), {}, 10000, env).code, 0);
    EXPECT_EQ(next.process().state(), QProcess::Running);
}

// A stopped program (or one stuck for a while) still listens: a later start
// must not take its socket, or the first could never be reached again.
TEST(OneInstance, AStoppedProgramKeepsItsSocketAndASecondStartSaysSo) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QTemporaryDir runtime;
    const QStringList env{"XDG_RUNTIME_DIR=" + runtime.path()};
    Bildfang first(x, env);
    ASSERT_TRUE(waitFor([&] { return first.overlayUp() && first.mainUp(); }));
    // The display's colon becomes an underscore: ":7" gives "bildfang-_7.socket".
    const QString socket = runtime.filePath("bildfang-_" + x.name().mid(1) + ".socket");
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &before), 0);

    const pid_t pid = static_cast<pid_t>(first.process().processId());
    // A stopped process keeps its listening socket in the kernel, so a connection can still be
    // made though nobody answers it.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    const auto second = x.run(builtProgram("bildfang"), {}, 20000, env);
    // EXPECT, not ASSERT: returning here would skip the SIGCONT below and leave the program
    // stopped.
    EXPECT_LT(timer.elapsed(), 8000);
    ::kill(pid, SIGCONT);
    EXPECT_EQ(second.code, 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("läuft bereits, antwortet aber nicht"))
        << second.err.toStdString();
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &after), 0);
    // A socket removed and made anew under the same name would normally show another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the socket was taken over";

    // Going again, it is reached as before.
    EXPECT_EQ(x.run(builtProgram("bildfang"), {}, 10000, env).code, 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

// Another start that keeps the turn (stuck or stopped) holds up this one only
// for a moment: it says so, runs on its own and leaves the socket alone.
TEST(OneInstance, AStartWhileAnotherKeepsTheTurnSaysSoAndRunsAlone) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QTemporaryDir runtime;
    const QStringList env{"XDG_RUNTIME_DIR=" + runtime.path()};
    const QString lockFile = runtime.filePath(".bildfang-_" + x.name().mid(1) + ".socket.lock");
    QProcess holder;
    // flock runs the shell only once it has the lock, so "held" proves the lock is taken. The
    // `read` then keeps it until standard input closes.
    holder.start("flock", {"-x", lockFile, "-c", "echo held; read line"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine(), "held\n");

    QElapsedTimer timer;
    timer.start();
    Bildfang program(x, env);
    // The wait is longer than the 10 seconds allowed below, so a start that is merely slow fails
    // on its time and not as a missing window.
    ASSERT_TRUE(waitFor([&] { return program.overlayUp() && program.mainUp(); }, 15000));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(program.process().state(), QProcess::Running);
    EXPECT_TRUE(
        waitFor([&] { return QString::fromStdString(program.said()).contains(lockFile); }, 5000))
        << program.said();
    EXPECT_TRUE(QDir(runtime.path()).entryList({"bildfang-*.socket"}, QDir::System).isEmpty());
    // End of input finishes the `read`, the shell exits and the lock is released.
    holder.closeWriteChannel();
    holder.waitForFinished();
}

TEST(CommandLineDelay, TheOverlayComesUpAfterTheDelay) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QElapsedTimer timer;
    timer.start();
    Bildfang program(x, {}, {}, {"--delay", "1.5"});
    ASSERT_TRUE(waitFor([&] { return program.overlayUp(); }));
    // The clock started before the program did, so start-up time is included: this shows only that
    // the overlay did not come before 1.5 seconds.
    EXPECT_GE(timer.elapsed(), 1500);
}

TEST(ClipboardAfterQuit, ThePictureStaysUntilAnotherProgramTakesTheClipboard) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang program(x);
    const QString viewer = program.cut(kRegion);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage copied = program.copyFromViewer(viewer);
    ASSERT_FALSE(copied.isNull());
    ASSERT_EQ(copied.size(), kRegion.size());

    program.keyInViewer(viewer, "ctrl+x"); // "&Beenden"
    // The program must be gone before the clipboard is read, or it could still be answering
    // itself.
    ASSERT_TRUE(program.ended());
    EXPECT_EQ(program.process().exitCode(), 0);

    const QString helper = builtProgram("bildfang-clipboard");
    ASSERT_EQ(processesOf(helper, x).size(), 1);
    EXPECT_EQ(opaque(program.clipboardImage()), opaque(copied));
    EXPECT_EQ(opaque(clipboardAs(x, "image/bmp", "BMP")), opaque(copied));

    QTemporaryDir dir;
    QFile text(dir.filePath("text.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("etwas anderes");
    // Closing flushes the text to disk before xclip reads the file.
    text.close();
    x.start("xclip", {"-selection", "clipboard", "-i", text.fileName()});
    EXPECT_TRUE(waitFor([&] { return processesOf(helper, x).isEmpty(); }))
        << "the helper is still there after another program took the clipboard";
    EXPECT_EQ(x.run("xclip", {"-selection", "clipboard", "-o"}).out, "etwas anderes");
}

TEST(ClipboardAfterQuit, ARunningClipboardManagerTakesThePictureOver) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QProcess* manager = x.start(builtProgram("bildfang-test-clipboard-manager"), {}, {}, true);
    ASSERT_TRUE(manager->waitForReadyRead(5000));
    ASSERT_EQ(manager->readLine(), "ready\n");

    Bildfang program(x);
    const QString viewer = program.cut(kRegion);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage copied = program.copyFromViewer(viewer);
    ASSERT_FALSE(copied.isNull());
    program.keyInViewer(viewer, "ctrl+x");
    ASSERT_TRUE(program.ended(10000));

    // The line may have arrived already, and waitForReadyRead waits only for new data, so the
    // buffer is asked first.
    ASSERT_TRUE(manager->canReadLine() || manager->waitForReadyRead(5000)) << program.said();
    EXPECT_TRUE(manager->readLine().startsWith("saved "));
    EXPECT_TRUE(processesOf(builtProgram("bildfang-clipboard"), x).isEmpty())
        << "no helper where a manager keeps the picture";
    // Program and helper are both gone by now, which leaves the manager to supply the picture.
    EXPECT_EQ(opaque(program.clipboardImage()), opaque(copied));
}
