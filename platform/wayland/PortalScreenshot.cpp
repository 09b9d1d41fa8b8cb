#include "platform/wayland/PortalScreenshot.h"

#include "base/Errors.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <unistd.h>

namespace platform {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

[[noreturn]] void fail(const QString& why) {
    throw bildfang::Error(
        QStringLiteral("Der Bildschirm konnte nicht kopiert werden: %1").arg(why).toStdString());
}

// The portal answers on a Request object whose path it derives from our bus
// name and a token of ours; listening there before asking means no answer
// can come before we listen.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1); // ":1.42" -> "1_42"
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QString newToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("bildfang_%1_%2").arg(::getpid()).arg(++counter);
}

bool inFolder(const QString& file, const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() &&
           QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() == canonical;
}

} // namespace

// Receives the one Response the request brings; the portal sends it from its
// own bus name, which the connection is bound to, so no other client can answer.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    uint code = 2;
    QVariantMap results;
    QEventLoop loop;

public slots:
    void response(uint responseCode, const QVariantMap& values) {
        if (answered)
            return;
        answered = true;
        code = responseCode;
        results = values;
        loop.quit();
    }
};

QStringList sharedTemporaryFolders() {
    QStringList folders{QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    folders.removeDuplicates();
    return folders;
}

QImage readPortalPicture(const QString& uri, const QStringList& sharedFolders) {
    const QUrl url(uri);
    if (!url.isLocalFile())
        fail(QStringLiteral("das Desktop-Portal nannte keine lokale Datei (%1).").arg(uri));
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // A name in a shared folder may be anyone's: only a plain file of our own
    // is the portal's answer to us.
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.ownerId() != ::getuid())
        fail(QStringLiteral("die Datei des Desktop-Portals fehlt oder gehört nicht uns (%1).")
                 .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("die Datei des Desktop-Portals ist nicht lesbar (%1: %2).")
                 .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    for (const QString& folder : sharedFolders)
        if (inFolder(path, folder)) {
            QFile::remove(path);
            break;
        }
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        fail(QStringLiteral("die Datei des Desktop-Portals enthält kein Bild (%1).").arg(path));
    return picture;
}

QImage portalScreenshot(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        fail(QStringLiteral("keine Verbindung zum Sitzungsbus (D-Bus), über den das "
                            "Desktop-Portal erreicht wird."));

    PortalAnswer answer;
    const QString token = newToken();
    const QString expected = requestPath(bus, token);
    bus.connect(kPortal, expected, kRequest, QStringLiteral("Response"), &answer,
                SLOT(response(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        bus.disconnect(kPortal, expected, kRequest, QStringLiteral("Response"), &answer,
                       SLOT(response(uint, QVariantMap)));
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            fail(QStringLiteral("kein Desktop-Portal (xdg-desktop-portal) läuft."));
        if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
            name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
            name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
            fail(QStringLiteral("das Desktop-Portal bietet keine Bildschirmfotos an."));
        fail(QStringLiteral("das Desktop-Portal gab einen Fehler zurück (%1).")
                 .arg(reply.errorMessage().isEmpty() ? name : reply.errorMessage()));
    }
    // Portals older than the handle token answer on a path of their own choosing.
    QString handle = expected;
    if (!reply.arguments().isEmpty()) {
        const QString given = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        if (!given.isEmpty() && given != expected) {
            handle = given;
            bus.connect(kPortal, handle, kRequest, QStringLiteral("Response"), &answer,
                        SLOT(response(uint, QVariantMap)));
        }
    }

    if (!answer.answered) {
        QTimer::singleShot(timeoutMs, &answer.loop, &QEventLoop::quit);
        // The user's clicks wait: nothing may start while the copy is under way.
        answer.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    bus.disconnect(kPortal, handle, kRequest, QStringLiteral("Response"), &answer,
                   SLOT(response(uint, QVariantMap)));
    if (!answer.answered) {
        bus.call(QDBusMessage::createMethodCall(kPortal, handle, kRequest, QStringLiteral("Close")),
                 QDBus::NoBlock);
        fail(QStringLiteral("das Desktop-Portal hat nicht innerhalb von %1 Sekunden geantwortet.")
                 .arg(timeoutMs / 1000));
    }
    if (answer.code == 1)
        fail(QStringLiteral("das Bildschirmfoto wurde abgelehnt."));
    if (answer.code != 0)
        fail(QStringLiteral("das Desktop-Portal konnte kein Bildschirmfoto machen."));
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty())
        fail(QStringLiteral("das Desktop-Portal nannte keine Datei."));
    return readPortalPicture(uri, sharedTemporaryFolders());
}

} // namespace platform

#include "PortalScreenshot.moc"
