/*
 * Asks the desktop portal over the session bus for one picture of the screen and waits for the
 * answer in a nested event loop. portalScreenshot looks up the stored permission to learn whether
 * the desktop will question the user, subscribes to the signals, sends the request and then sits
 * in PortalAnswer's loop. The slots of PortalAnswer write the fields portalScreenshot reads
 * afterwards: response ends the loop, permissionChanged starts the time limit. An answer with code
 * 0 names a file, which readPortalPicture turns into the image; what goes wrong before that leaves
 * through fail as an exception.
 */
#include "platform/wayland/PortalScreenshot.h"

#include "base/Errors.h"
#include "platform/wayland/PortalFile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <unistd.h>

namespace platform {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
// The portal's own table and entry for screenshots without a dialog.
const QString kScreenshotTable = QStringLiteral("screenshot");

// The reason is put behind a fixed opening and a colon, so callers pass the rest of a sentence,
// beginning in lower case.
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
    // Sender 1_42 and token bildfang_900_1 give a path ending in /request/1_42/bildfang_900_1. It
    // must match the portal's own construction letter for letter, or the subscription made before
    // the call hears nothing.
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Process id and a counter raised before use (the first is 1) give each request its own path, so a
// late answer to one cannot be taken for the next. The characters used are ones an object path
// allows.
QString newToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("bildfang_%1_%2").arg(::getpid()).arg(++counter);
}

// A variant that holds no D-Bus argument gives an empty map, which permissionFrom reads as Unset.
QMap<QString, QStringList> entryFrom(const QVariant& value) {
    QMap<QString, QStringList> entry;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> entry;
    return entry;
}

// Blocks for up to three seconds, apart from the caller's own time limit. Table and entry bear the
// same name, hence the constant passed twice.
ScreenshotPermission lookUpPermission(QDBusConnection& bus) {
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(kStore, kStorePath, kStore, QStringLiteral("Lookup"))
            << kScreenshotTable << kScreenshotTable,
        QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        // A table never written is no answer yet; no store at all, unknown.
        return reply.errorName() == QLatin1String("org.freedesktop.portal.Error.NotFound")
                   ? ScreenshotPermission::Unset
                   : ScreenshotPermission::Unknown;
    return reply.arguments().isEmpty() ? ScreenshotPermission::Unknown
                                       : permissionFrom(entryFrom(reply.arguments().first()));
}

// The variable may hold several names joined by colons, such as "ubuntu:GNOME", which is why its
// users split it.
QString currentDesktop() {
    return QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
}

} // namespace

// Only the first string under the empty id decides: "yes" gives Granted, "no" gives Denied. A
// missing id, an empty list or another word such as "ask" gives Unset.
ScreenshotPermission permissionFrom(const QMap<QString, QStringList>& entry) {
    const auto ours = entry.constFind(QString());
    if (ours == entry.constEnd() || ours->isEmpty())
        return ScreenshotPermission::Unset;
    if (ours->first() == QLatin1String("yes"))
        return ScreenshotPermission::Granted;
    if (ours->first() == QLatin1String("no"))
        return ScreenshotPermission::Denied;
    return ScreenshotPermission::Unset;
}

// Unknown counts like Unset, so a store that cannot be reached still leads to waiting for a
// question. Whole names are compared: "ubuntu:GNOME" and "gnome" match, "GNOME-Classic" alone does
// not.
bool desktopAsksFirst(ScreenshotPermission permission, const QString& desktop) {
    // A stored refusal is answered at once, without a question.
    return permission != ScreenshotPermission::Granted &&
           permission != ScreenshotPermission::Denied &&
           desktop.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

QString permissionQuestionNotice() {
    return QStringLiteral("Die Arbeitsfläche fragt, ob Bildfang Bildschirmfotos machen darf. "
                          "Bildfang wartet auf die Antwort in ihrem Dialog: „Erlauben“ "
                          "(oder „Allow“) lässt Bildfang ausschneiden.");
}

// The stored refusal is tested before the code, since its text tells the user how to undo it,
// whichever failure code the portal chose.
QString portalFailureText(unsigned code, ScreenshotPermission permission, const QString& desktop) {
    if (permission == ScreenshotPermission::Denied && code != 0)
        return QStringLiteral(
            "die Arbeitsfläche hat Bildfang die Erlaubnis für Bildschirmfotos verweigert, "
            "und diese Antwort bleibt gespeichert. Damit sie beim nächsten Ausschneiden "
            "wieder fragt, im Terminal eingeben:\n"
            "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
            "--object-path /org/freedesktop/impl/portal/PermissionStore --method "
            "org.freedesktop.impl.portal.PermissionStore.DeletePermission "
            "screenshot screenshot ''");
    if (code == 1) {
        QString text = QStringLiteral(
            "die Arbeitsfläche hat das Bildschirmfoto abgebrochen, ohne ein Bild zu liefern.");
        if (desktop.split(QLatin1Char(':')).contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
            text += QStringLiteral(" KDE Plasma macht Bildschirmfotos nur, wenn sein Compositor "
                                   "mit OpenGL zeichnet (Systemeinstellungen → Anzeige und "
                                   "Monitor → Compositor).");
        return text;
    }
    return QStringLiteral("das Desktop-Portal konnte kein Bildschirmfoto machen.");
}

// Receives the one Response the request brings; the portal sends it from its
// own bus name, which the connection is bound to, so no other client can
// answer. Meanwhile it hears when the desktop's question has been answered.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    // Tells an answer from a timeout after the loop, as both end it the same way.
    bool answered = false;
    // While this is true the time limit does not run; permissionChanged clears it.
    bool questionOpen = false;
    // Begins as a failure, so nothing reads as success before a response has come.
    uint code = 2;
    QVariantMap results;
    QEventLoop loop;
    // The time limit, started by portalScreenshot when no question is expected, otherwise by
    // permissionChanged.
    QTimer bound;
    WaitNotice notice;

public slots:
    void response(uint responseCode, const QVariantMap& values) {
        if (answered)
            return;
        answered = true;
        code = responseCode;
        results = values;
        loop.quit();
    }

    void permissionChanged(const QDBusMessage& message) {
        const QVariantList args = message.arguments();
        // The fifth argument carries the new permissions. Changes to other tables, and ones that
        // leave our entry Unset, keep the question open; a yes and a no both close it.
        if (!questionOpen || args.size() < 5 || args[0].toString() != kScreenshotTable ||
            permissionFrom(entryFrom(args[4])) == ScreenshotPermission::Unset)
            return;
        // Answered: from now on the portal's own time counts.
        questionOpen = false;
        if (notice)
            notice(QString());
        // Runs for the whole interval set in portalScreenshot, however long the question stood
        // open.
        bound.start();
    }
};

QImage portalScreenshot(int timeoutMs, const WaitNotice& notice, QSize desktopPixels) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        fail(QStringLiteral("keine Verbindung zum Sitzungsbus (D-Bus), über den das "
                            "Desktop-Portal erreicht wird."));

    PortalAnswer answer;
    answer.notice = notice;
    const QString desktop = currentDesktop();
    // The subscription to the store must stand before the request goes out, because the request is
    // what brings up the question.
    answer.questionOpen = desktopAsksFirst(lookUpPermission(bus), desktop);
    if (answer.questionOpen)
        bus.connect(kStore, kStorePath, kStore, QStringLiteral("Changed"), &answer,
                    SLOT(permissionChanged(QDBusMessage)));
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
    // Must stay ahead of the call: read afterwards, it could be later than the file's creation,
    // and the portal's picture would not count as ours.
    const qint64 sent = requestClockNs();
    // This call returns only the request's handle; the picture comes with the Response signal. Its
    // wait is separate from the later one, so with 20000 ms each of the two may take up to 20
    // seconds.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        // A missing portal and a portal without screenshots get their own texts; other errors show
        // the bus's message, or the error's name when that is empty.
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
            // From here on the path used for disconnecting and for Close as well.
            handle = given;
            bus.connect(kPortal, handle, kRequest, QStringLiteral("Response"), &answer,
                        SLOT(response(uint, QVariantMap)));
        }
    }

    // With the answer already here the loop must not start: a quit that came before exec is
    // forgotten, and the wait would run on.
    if (!answer.answered) {
        answer.bound.setSingleShot(true);
        answer.bound.setInterval(timeoutMs);
        QObject::connect(&answer.bound, &QTimer::timeout, &answer.loop, &QEventLoop::quit);
        // While the desktop asks the user, reading its question takes what
        // it takes: the bound starts once it is answered.
        if (answer.questionOpen) {
            qWarning("Bildfang: %s", qUtf8Printable(permissionQuestionNotice()));
            if (notice)
                notice(permissionQuestionNotice());
        } else {
            answer.bound.start();
        }
        // The user's clicks wait: nothing may start while the copy is under way.
        answer.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A Response can arrive without a stored answer being announced. permissionChanged has then
    // not taken the notice away, so it is done here.
    if (answer.questionOpen && notice)
        notice(QString());
    bus.disconnect(kPortal, handle, kRequest, QStringLiteral("Response"), &answer,
                   SLOT(response(uint, QVariantMap)));
    // Where no question was expected this connection was never made, and the call merely returns
    // false.
    bus.disconnect(kStore, kStorePath, kStore, QStringLiteral("Changed"), &answer,
                   SLOT(permissionChanged(QDBusMessage)));
    if (!answer.answered) {
        // Tells the portal to give the request up. No reply is waited for, as the next step throws
        // anyway.
        bus.call(QDBusMessage::createMethodCall(kPortal, handle, kRequest, QStringLiteral("Close")),
                 QDBus::NoBlock);
        fail(QStringLiteral("das Desktop-Portal hat nicht innerhalb von %1 Sekunden geantwortet.")
                 .arg(timeoutMs / 1000));
    }
    // Looked up afresh, because the user may have refused only now; the value from the start would
    // still say Unset and miss the text for a refusal.
    if (answer.code != 0)
        fail(portalFailureText(answer.code, lookUpPermission(bus), desktop));
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty())
        fail(QStringLiteral("das Desktop-Portal nannte keine Datei."));
    return readPortalPicture(uri, sent, sharedTemporaryFolders(), desktopPixels);
}

} // namespace platform

#include "PortalScreenshot.moc"
