/*
 * Passes the clipboard's content to a helper process through its standard input.
 * keepClipboardAtQuit checks that we own the clipboard, contentToKeep turns its data into a type
 * and bytes, and startClipboardKeeper runs the helper and waits for it. An empty type means
 * nothing to keep and counts as failure.
 */
#include "platform/wayland/ClipboardKeeper.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>

namespace platform {

KeptContent contentToKeep(const QMimeData* data) {
    KeptContent kept;
    if (!data)
        return kept;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QBuffer buffer(&kept.bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Served once and thrown away: speed over size.
        writer.setCompression(1);
        // Type and bytes are set or left empty together; half a PNG from a failed write must not
        // be handed on. Text is not tried as a substitute.
        if (!image.isNull() && writer.write(image))
            kept.type = QStringLiteral("image/png");
        else
            kept.bytes.clear();
    } else if (data->hasText()) {
        kept.type = QStringLiteral("text/plain;charset=utf-8");
        kept.bytes = data->text().toUtf8();
    }
    return kept;
}

bool startClipboardKeeper(const KeptContent& content, const QString& program) {
    if (content.type.isEmpty())
        return false;
    QProcess keeper;
    // wl-copy forks a process that serves the clipboard and ends at once;
    // that process must not hold on to our pipes.
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
    keeper.start(program.isEmpty() ? QStringLiteral("wl-copy") : program,
                 {QStringLiteral("--type"), content.type});
    // The waitFor calls drive the process themselves, so this works without a running event loop.
    // They can block the caller for up to 3 and then 5 seconds.
    if (!keeper.waitForStarted(3000))
        return false;
    keeper.write(content.bytes);
    // The end of input tells wl-copy that the content is complete. Qt closes the channel only
    // after the bytes still queued are written.
    keeper.closeWriteChannel();
    return keeper.waitForFinished(5000) && keeper.exitStatus() == QProcess::NormalExit &&
           keeper.exitCode() == 0;
}

void keepClipboardAtQuit() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Content that another program owns does not end with us and needs no keeper.
    if (!clipboard || !clipboard->ownsClipboard())
        return;
    if (!startClipboardKeeper(contentToKeep(clipboard->mimeData())))
        qWarning("Bildfang: die Zwischenablage bleibt nach dem Beenden nicht erhalten "
                 "(wl-copy fehlt oder startet nicht).");
}

} // namespace platform
