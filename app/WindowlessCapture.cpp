/*
 * Takes one picture by a capture mode and delivers it to a file, standard output or the clipboard.
 * The entry function does what must come before the application object, then installs the platform
 * for as long as the capture runs. Capture, write and clipboard failures each end as a line on
 * standard error and kExitFailed.
 */
#include "app/WindowlessCapture.h"

#include "app/Application.h"
#include "capture/ModeCapture.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "platform/StartupCopy.h"
#include "save/ImageWriter.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>
#include <unistd.h>

namespace {

void printError(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// what() is read as UTF-8, the encoding toStdString gives the program's own messages; printError
// then converts to the terminal's locale.
QString reasonOf(const std::exception& e) {
    return QString::fromStdString(e.what());
}

void write(const gfx::Bitmap& picture, const QString& output) {
    if (output == QLatin1String("-")) {
        writePngToStream(picture, STDOUT_FILENO, QStringLiteral("-"));
        return;
    }
    // Whatever is neither jpg nor bmp is written as PNG.
    const QString type = cli::outputType(output);
    if (type == QLatin1String("jpg"))
        writeJpeg(picture, output);
    else if (type == QLatin1String("bmp"))
        writeBmp(picture, output);
    else
        writePng(picture, output);
}

// Needs an installed platform. The file comes before the clipboard: a failed write returns with
// the clipboard untouched, while a failed clipboard leaves the written file in place.
int captureAndDeliver(const cli::Request& request, cli::Language language) {
    const auto fail = [language](cli::Failure failure, const QString& detail = {}) {
        printError(cli::failureText(failure, language, detail));
        return cli::kExitFailed;
    };
    platform::Platform& p = platform::current();
    ModeCapture taken;
    try {
        taken = captureByMode(request.mode);
    } catch (const std::exception& e) {
        return fail(cli::Failure::CaptureFailed, reasonOf(e));
    }
    // A mode that cannot be carried out comes back as a value, not as an exception, so it needs
    // its own check before the picture is used.
    if (taken.problem != ModeArea::Problem::None) {
        printError(QStringLiteral("bildfang: ") +
                   cli::problemReason({taken.area, taken.problem}, language) + QLatin1Char('\n'));
        return cli::kExitFailed;
    }
    if (request.output) {
        try {
            write(taken.picture, *request.output);
        } catch (const std::exception& e) {
            return fail(cli::Failure::WriteFailed, reasonOf(e));
        }
    }
    if (request.clipboard && !p.keepPictureOnClipboard(taken.picture.image()))
        return fail(cli::Failure::ClipboardLost);
    return cli::kExitOk;
}

} // namespace

int captureWithoutWindows(int& argc, char** argv, const cli::Request& request) {
    const cli::Language language = cli::languageFromEnvironment();
    // Refused before the delay, so nobody waits for a capture that cannot happen.
    if (request.mode.mode == CaptureMode::Window &&
        platform::currentSession() == platform::Session::Wayland) {
        printError(cli::failureText(cli::Failure::WindowOnWayland, language));
        return cli::kExitFailed;
    }
    // Asked for by the user, to get a menu open or a window to the front;
    // nothing of ours is on the screen yet to wait for.
    if (request.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(request.delayMs));
    // A reader that stops early (`| head`) is a failed write, said as one,
    // not the end of us without a word.
    if (request.output == QLatin1String("-"))
        std::signal(SIGPIPE, SIG_IGN);
    platform::chooseSession(argc, argv);
    if (request.delayMs == 0)
        platform::beginStartupScreenCopy();
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());
    const int code = captureAndDeliver(request, language);
    // Uninstalled while app still exists; app itself is destroyed only on return.
    platform::install(nullptr);
    return code;
}
