#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

bool openerRefused(int exitCode) {
    return exitCode == 3 || exitCode == 4;
}

bool openFolderWithDesktop(const QString& path, std::function<void()> refused) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Not owned by a window: a file manager xdg-open runs in the foreground
    // outlives the window that asked, and is not ended with it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process,
        [process, refused = std::move(refused)](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && openerRefused(code) && refused)
                refused();
            process->deleteLater();
        });
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    return true;
}

} // namespace platform
