/*
 * Decides at program end who goes on serving what we put on the clipboard. Both entry points test
 * in the same order: whether we own it, whether the content is of the right kind, whether a
 * manager runs, whether there is a helper. Only then do they encode the content and call
 * handToHelper(), which writes a temporary file, starts a detached process on it and waits for the
 * clipboard to change owner.
 */
#include "platform/ClipboardKeeper.h"

#include "platform/posix/SingleInstance.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

namespace platform {

namespace {

const QString kHelperName = QStringLiteral("bildfang-clipboard");

bool executable(const QString& path) {
    const QFileInfo info(path);
    // Folders usually carry the execute bit too, so isFile() is what rules them out.
    return info.isFile() && info.isExecutable();
}

} // namespace

QString clipboardHelperProgram() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(kHelperName),
          QDir::cleanPath(here.filePath(QStringLiteral("../libexec/bildfang/") + kHelperName))})
        if (executable(candidate))
            return candidate;
    return {};
}

namespace {

// The content goes to the helper as a file on its standard input, in a
// folder only we can enter; the file is gone once the helper has it open.
ClipboardKept handToHelper(const QString& helperProgram, const QByteArray& content,
                           const QStringList& arguments, int timeoutMs) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString folder = instanceRuntimeFolder();
    QTemporaryFile file(QDir(folder.isEmpty() ? QDir::tempPath() : folder)
                            .filePath(QStringLiteral("bildfang-clipboard-XXXXXX")));
    // The helper reads through its own descriptor, so without flush() it would miss bytes still in
    // our buffer.
    if (!file.open() || file.write(content) != content.size() || !file.flush())
        return ClipboardKept::Lost;
    QProcess helper;
    helper.setProgram(helperProgram);
    helper.setArguments(arguments);
    helper.setStandardInputFile(file.fileName());
    if (!helper.startDetached())
        return ClipboardKept::Lost;

    // The helper has taken over when the clipboard is no longer ours.
    QElapsedTimer waited;
    waited.start();
    while (clipboard->ownsClipboard() && waited.elapsed() < timeoutMs) {
        // ownsClipboard() changes only once our own event handling learns of the new owner, and
        // the main loop has ended by now, so events are pumped here. The sleep keeps the wait from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // Another program that takes the clipboard meanwhile ends the wait too and counts as the
    // helper.
    return clipboard->ownsClipboard() ? ClipboardKept::Lost : ClipboardKept::ByHelper;
}

} // namespace

ClipboardKept keepClipboardPicture(bool managerRunning, const QString& helperProgram,
                                   int timeoutMs) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return ClipboardKept::NothingToKeep;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasImage())
        return ClipboardKept::NothingToKeep;
    if (managerRunning)
        return ClipboardKept::ByManager;
    if (helperProgram.isEmpty())
        return ClipboardKept::Lost;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A null image makes save() fail, which is reported as Lost.
        if (!qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG"))
            return ClipboardKept::Lost;
    }
    return handToHelper(helperProgram, png, {}, timeoutMs);
}

ClipboardKept keepClipboardText(bool managerRunning, const QString& helperProgram, int timeoutMs) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return ClipboardKept::NothingToKeep;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return ClipboardKept::NothingToKeep;
    if (managerRunning)
        return ClipboardKept::ByManager;
    if (helperProgram.isEmpty())
        return ClipboardKept::Lost;
    // Only the plain text travels; other formats in the same data, such as HTML, are not passed
    // on.
    return handToHelper(helperProgram, data->text().toUtf8(), {QStringLiteral("--text")},
                        timeoutMs);
}

} // namespace platform
