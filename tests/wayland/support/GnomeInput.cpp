/*
 * Turns the text commands of the tests into D-Bus calls on a mutter remote-desktop session. The
 * constructor opens a connection of its own, creates and starts the session and drives the pointer
 * into a known corner; command() then works on that session until the destructor stops it. Moves
 * are sent as differences, so at_ carries the pointer's position from one move to the next and
 * must agree with the screen.
 */
#include "support/GnomeInput.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>

#include <atomic>
#include <unistd.h>

namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
constexpr unsigned kLeftButton = 0x110; // BTN_LEFT

// Qt hands out an existing connection when a name is used again, so two objects with one name
// would share it and the first destructor would disconnect both. The counter keeps the names apart
// within the process.
QString connectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("gnome-input-%1-%2").arg(::getpid()).arg(++count);
}

} // namespace

GnomeInput::GnomeInput(const QString& busAddress)
    : name_(connectionName()), bus_(QDBusConnection::connectToBus(busAddress, name_)) {
    const QDBusMessage created = bus_.call(
        QDBusMessage::createMethodCall(kMutter, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       kMutter, QStringLiteral("CreateSession")));
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        error_ = "CreateSession: " + created.errorMessage();
        return;
    }
    session_ = created.arguments().first().value<QDBusObjectPath>().path();
    if (!call(QStringLiteral("Start"), {})) {
        // An empty path makes ok() false and keeps the destructor from stopping a session that
        // never started.
        session_.clear();
        return;
    }
    // Relative moves only (absolute ones need a screen cast of their own):
    // far to the bottom right first, where the pointer stops at the last
    // pixel. (The top left corner would open the Activities overview.)
    call(QStringLiteral("NotifyPointerMotionRelative"), {100000.0, 100000.0});
    // Pixels count from 0, so the last one of 1920×1080 is (1919, 1079).
    at_ = QPoint(1919, 1079);
}

GnomeInput::~GnomeInput() {
    if (!session_.isEmpty())
        call(QStringLiteral("Stop"), {});
    QDBusConnection::disconnectFromBus(name_);
}

bool GnomeInput::call(const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kMutter, session_, kSession, method);
    message.setArguments(args);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    error_ = method + ": " + reply.errorMessage();
    return false;
}

bool GnomeInput::command(const QString& line) {
    const QStringList words = line.simplified().split(' ');
    if (words.value(0) == "move" && words.size() >= 3) {
        const QPoint to(words[1].toInt(), words[2].toInt());
        // The first move to (700, 500) starts from (1919, 1079) and so sends (-1219, -579).
        const QPoint delta = to - at_;
        at_ = to;
        return call(QStringLiteral("NotifyPointerMotionRelative"),
                    {double(delta.x()), double(delta.y())});
    }
    // The C++ type inside each QVariant decides the D-Bus type: int for the button, unsigned for
    // the key code, double for motion. Changing one changes the call's signature.
    if (words.value(0) == "down" || words.value(0) == "up")
        return call(QStringLiteral("NotifyPointerButton"), {int(kLeftButton), words[0] == "down"});
    if (words.value(0) == "key" && words.size() == 3)
        return call(QStringLiteral("NotifyKeyboardKeycode"),
                    {words[1].toUInt(), words[2] == "down"});
    return false;
}
