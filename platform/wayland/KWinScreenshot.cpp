/*
 * Asks KWin over D-Bus for a picture of the workspace and receives the pixels through a pipe. The
 * reply brings the picture's measures and the pipe its bytes, so kwinScreenshot runs a local event
 * loop until both are complete, something fails or time is up. kwinPicture then checks the two
 * against each other and builds the image. Each failure gives an empty result.
 */
#include "platform/wayland/KWinScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");

} // namespace

QImage kwinPicture(const QVariantMap& results, const QByteArray& pixels) {
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw"))
        return {};
    const qint64 width = results.value(QStringLiteral("width")).toLongLong();
    const qint64 height = results.value(QStringLiteral("height")).toLongLong();
    const qint64 stride = results.value(QStringLiteral("stride")).toLongLong();
    const int format = results.value(QStringLiteral("format")).toInt();
    // The measures come from another process and must fit the bytes received before QImage reads
    // them. A stride of 7680 and a height of 1080 need 8294400 bytes; one byte less is refused,
    // which also catches a transfer cut short by the timeout.
    if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || height > pixels.size() || stride <= 0 ||
        stride * height > pixels.size())
        return {};
    // This image only points into pixels and copies nothing yet.
    const QImage view(reinterpret_cast<const uchar*>(pixels.constData()), static_cast<int>(width),
                      static_cast<int>(height), static_cast<qsizetype>(stride),
                      static_cast<QImage::Format>(format));
    if (view.isNull() || view.bytesPerLine() > stride)
        return {};
    return view.copy(); // owns its pixels once `pixels` is gone
}

std::optional<QImage> kwinScreenshot(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kKWin))
        return std::nullopt;
    int ends[2];
    // The read end must not block, as the handler below reads until the pipe is empty and would
    // otherwise hang in its last read. O_CLOEXEC keeps both ends out of programs we start.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kKWin, QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
    // A KWin that is not running must not be started by this call.
    call.setAutoStartService(false);
    call << QVariantMap{{QStringLiteral("include-cursor"), false},
                        {QStringLiteral("native-resolution"), true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    ::close(ends[1]); // the message holds a copy of its own
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));

    // KWin writes the pixels after it has answered, in a thread of its own;
    // they are read as they come, and the answer says how many to expect.
    // (Our copy of the write end lives as long as the call, so no end of
    // file says when KWin is done.)
    QByteArray pixels;
    // Stays -1 when a reply carries no arguments: any number of bytes is then enough, the wait
    // ends, and the checks after the loop refuse the reply.
    qint64 expected = -1;
    bool broken = false;
    QEventLoop loop;
    QSocketNotifier readable(ends[0], QSocketNotifier::Read);
    // The reply and the last pixels may come in either order, so both handlers ask this after
    // their own step. With 8294400 bytes expected and 65536 read, a finished call alone does not
    // end the wait.
    const auto done = [&] {
        return broken || (watcher.isFinished() && (watcher.isError() || pixels.size() >= expected));
    };
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
            if (n > 0) {
                pixels.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // An empty pipe (EAGAIN) means waiting for the next signal. End of file or another
            // error ends the wait, and what was read so far is still judged by its size.
            broken = n == 0 || errno != EAGAIN;
            break;
        }
        if (done())
            loop.quit();
    });
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusMessage reply = watcher.reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().first());
            // Missing entries count as 0, so the wait ends at once and kwinPicture refuses the
            // measures.
            expected = results.value(QStringLiteral("stride")).toLongLong() *
                       results.value(QStringLiteral("height")).toLongLong();
        }
        if (done())
            loop.quit();
    });
    // The call's own timeout covers only the reply; this timer also bounds the wait for pixels
    // that follow it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs);
    // User input stays queued while this inner loop runs, so no click or key is handled in the
    // middle of a capture.
    if (!done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The notifier is switched off before its descriptor is closed, as the number may be given to
    // another file afterwards.
    readable.setEnabled(false);
    ::close(ends[0]);

    const QDBusMessage reply = watcher.reply();
    if (!watcher.isFinished() || reply.type() != QDBusMessage::ReplyMessage ||
        reply.arguments().isEmpty()) {
        qWarning("Bildfang: KWin gibt sein Bildschirmfoto nicht heraus (%s); das Desktop-Portal "
                 "macht es, mit dem Mauszeiger.",
                 qUtf8Printable(watcher.isFinished() ? reply.errorName()
                                                     : QStringLiteral("keine Antwort")));
        return std::nullopt;
    }
    QImage picture = kwinPicture(qdbus_cast<QVariantMap>(reply.arguments().first()), pixels);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

} // namespace platform
