#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kRequest = "capture ";
const QByteArray kConfirmation = "ok\n";

// "host:0.0" and ":0" are the same display; the screen number does not count.
QString displayKey(const QString& display) {
    QString key = display;
    key.remove(QRegularExpression(QStringLiteral("\\.[0-9]+$")));
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return key;
}

// Our own folder: made by us or already ours, not a link, closed to others.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

QString instanceSocketPath(const QString& runtimeFolder, const QString& display) {
    if (runtimeFolder.isEmpty())
        return {};
    const QString key = displayKey(display);
    return QDir(runtimeFolder)
        .filePath(key.isEmpty() ? QStringLiteral("bildfang.socket")
                                : QStringLiteral("bildfang-%1.socket").arg(key));
}

QString instanceRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    // Without one, a folder in /tmp that only we can enter; one that someone
    // else made first is not used.
    const QByteArray own = "/tmp/bildfang-" + QByteArray::number(::getuid());
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QString instanceSocketPath() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return instanceSocketPath(instanceRuntimeFolder(), display);
}

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    // Our socket goes with us; a later start then need not wait for a refusal.
    if (server_)
        server_->close();
}

bool SingleInstance::handOver(int delayMs, int timeoutMs) const {
    if (path_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest + QByteArray::number(delayMs) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    return reply == kConfirmation;
}

bool SingleInstance::listen() {
    if (path_.isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Called with the turn held, after nobody answered: whatever is there is stale.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return true;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A line is a few bytes; anything longer is not one of ours.
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine().trimmed();
            bool ok = false;
            const int delayMs =
                line.startsWith(kRequest.trimmed()) ? line.mid(kRequest.size()).toInt(&ok) : 0;
            if (!ok || delayMs < 0) {
                socket->abort();
                return;
            }
            socket->write(kConfirmation);
            socket->flush();
            emit captureRequested(delayMs);
        });
    }
}

} // namespace platform
