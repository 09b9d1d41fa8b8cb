#include "app/AppWindows.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/UploaderCommands.h"
#include "app/WindowlessCapture.h"
#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "controls/OptionDialogs.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "platform/StartupCopy.h"
#include "platform/posix/FileLock.h"
#include "platform/posix/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Lets the event loop run (a later start is answered) until the time is up.
void waitForDelay(int ms) {
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString noAnswerText() {
    return QStringLiteral("Bildfang läuft bereits, antwortet aber nicht. Beenden Sie das "
                          "laufende Bildfang und starten Sie es neu.\n");
}

QString startupLockBusyText(const QString& lockFile) {
    return QStringLiteral("Bildfang: Die Sperre \"%1\" wird von einem anderen Start gehalten; "
                          "dieses Bildfang läuft für sich.\n")
        .arg(QDir::toNativeSeparators(lockFile));
}

// The icon drawn at every size the build rendered.
QIcon applicationIcon() {
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs))
        icon.addFile(QStringLiteral(":/icons/%1/bildfang.png").arg(size));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const cli::Request request = cli::parse(args);
    switch (request.kind) {
    case cli::Request::Kind::Help:
        print(stdout, cli::helpText(cli::languageFromEnvironment()));
        return cli::kExitOk;
    case cli::Request::Kind::Version:
        print(stdout, cli::versionText());
        return cli::kExitOk;
    case cli::Request::Kind::Refused:
        print(stderr, cli::refusalText(request, cli::languageFromEnvironment()));
        return cli::kExitBadArguments;
    case cli::Request::Kind::AddUploader:
        return addUploaderCommand(request);
    case cli::Request::Kind::OpenUploader:
        return openUploaderCommand(argc, argv, request);
    case cli::Request::Kind::ListUploaders:
        return listUploadersCommand(argc, argv);
    case cli::Request::Kind::Upload:
        return uploadCommand(argc, argv, request);
    case cli::Request::Kind::Run:
        break;
    }
    const bool byMode = request.mode.mode != CaptureMode::None;
    // To a file or the clipboard: no window, and nothing asked of a running program.
    if (byMode && request.windowless())
        return captureWithoutWindows(argc, argv, request);
    if (request.mode.mode == CaptureMode::Window &&
        platform::currentSession() == platform::Session::Wayland) {
        print(stderr,
              cli::failureText(cli::Failure::WindowOnWayland, cli::languageFromEnvironment()));
        return cli::kExitFailed;
    }

    // A second start (a shortcut pressed twice) hands its capture to the
    // running program and ends, without touching the display.
    const QString socket = platform::instanceSocketPath();
    std::optional<platform::FileLock> turn;
    if (!socket.isEmpty())
        turn.emplace(platform::lockFileBeside(socket));
    // Another start keeps the turn (stuck or stopped): this one asks the
    // running program all the same, and otherwise runs alone, leaving the
    // socket to whoever has it.
    bool mayListen = !(turn && turn->busy());
    if (!mayListen)
        print(stderr, startupLockBusyText(platform::lockFileBeside(socket)));
    platform::SingleInstance instance(socket, cli::kLongestDelaySeconds * 1000);
    switch (byMode ? instance.handOverMode(request.delayMs, modeLine(request.mode))
                   : instance.handOver(request.delayMs)) {
    case platform::SingleInstance::HandOver::Taken:
        return cli::kExitOk;
    case platform::SingleInstance::HandOver::NoAnswer:
        // A program too old to know modes does not confirm one: the capture
        // is then made here, leaving the socket to it.
        if (byMode) {
            mayListen = false;
            break;
        }
        // It keeps its socket; this start ends.
        print(stderr, noAnswerText());
        return cli::kExitFailed;
    case platform::SingleInstance::HandOver::NobodyListens:
        break;
    }

    // Every mouse move is a point of a pen stroke: merged moves would cut the
    // corners off a fast stroke.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // X11 or Wayland: decides Qt's windowing plugin, so before the application object.
    platform::chooseSession(argc, argv);
    // The capture comes at once: the screen as the program was started.
    if (request.delayMs == 0 && !byMode)
        platform::beginStartupScreenCopy();
    bildfang::Application app(argc, argv);
    print(stderr, platform::settleSession(QGuiApplication::platformName()));
    QGuiApplication::setDesktopFileName(QStringLiteral("de.bildfang.Bildfang"));
    if (mayListen)
        instance.listen();
    turn.reset();
    platform::install(platform::createNative());
    controls::useGermanDialogTexts();
    int code = 0;
    {
        waitForDelay(request.delayMs);
        AppWindows windows(loadInstallSettings(), !byMode);
        // Set once the overlay is on its way: every window takes it up then,
        // and decoding the pictures need not hold up the first one.
        QApplication::setWindowIcon(applicationIcon());
        QObject::connect(&instance, &platform::SingleInstance::captureRequested, &windows,
                         [&windows](int delayMs) {
                             QTimer::singleShot(delayMs, &windows, bildfang::guarded([&windows] {
                                                    windows.startCapture();
                                                }));
                         });
        QObject::connect(&instance, &platform::SingleInstance::modeRequested, &windows,
                         [&windows](int delayMs, const QString& line) {
                             const std::optional<ModeRequest> mode = modeFromLine(line);
                             // A slot: what fails goes to the error box here.
                             if (mode)
                                 QTimer::singleShot(
                                     delayMs, &windows, bildfang::guarded([&windows, mode] {
                                         const ModeArea captured = windows.captureByMode(*mode);
                                         if (captured.problem != ModeArea::Problem::None)
                                             throw bildfang::Error(
                                                 cli::problemReason(captured, cli::Language::German)
                                                     .toStdString());
                                     }));
                         });
        bool started = true;
        if (byMode) {
            // The viewer comes up with the picture, as after a cut; without
            // one, nothing would be on the screen: the reason goes out, and so do we.
            const cli::Language language = cli::languageFromEnvironment();
            try {
                const ModeArea captured = windows.captureByMode(request.mode);
                if (captured.problem != ModeArea::Problem::None) {
                    print(stderr, QStringLiteral("bildfang: ") +
                                      cli::problemReason(captured, language) + QLatin1Char('\n'));
                    code = cli::kExitFailed;
                    started = false;
                }
            } catch (const std::exception& e) {
                print(stderr, cli::failureText(cli::Failure::CaptureFailed, language,
                                               QString::fromStdString(e.what())));
                code = cli::kExitFailed;
                started = false;
            }
        } else {
            windows.showMainWindow();
        }
        if (started)
            code = app.exec();
        // Pasting the picture must still work once we are gone.
        platform::current().keepClipboardAfterQuit();
    }
    platform::install(nullptr);
    return code;
}
