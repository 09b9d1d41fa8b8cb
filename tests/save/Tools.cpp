/*
 * Starts a program, waits for its end within fixed limits and hands back exit code and output
 * together; one that will not start gives empty output and exit code -1.
 */
#include "Tools.h"

#include <QFileInfo>
#include <QProcess>

ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    run.started = process.waitForStarted(10000);
    if (!run.started)
        return run;
    process.waitForFinished(120000);
    // A crash becomes -1, so a caller that tests for 0 treats it as a failure.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

QString debianPython() {
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                 : QStringLiteral("python3");
}
