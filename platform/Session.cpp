/*
 * Works out the desktop session from environment variables, steers Qt's plugin choice through
 * QT_QPA_PLATFORM, and corrects the answer once Qt's actual plugin is known. The answer lives in
 * one process-wide optional: chooseSession sets it, currentSession fills it if still empty, and
 * settleSession may turn Wayland into X11.
 */
#include "platform/Session.h"

#include <optional>

namespace platform {

namespace {

std::optional<Session>& chosen() {
    static std::optional<Session> session;
    return session;
}

// Case and surrounding blanks don't matter, so " X11 " forces X11; any other value counts as
// unset.
std::optional<Session> forced(const QProcessEnvironment& env) {
    const QString value = env.value(QStringLiteral("BILDFANG_PLATFORM")).trimmed().toLower();
    if (value == QLatin1String("x11"))
        return Session::X11;
    if (value == QLatin1String("wayland"))
        return Session::Wayland;
    return std::nullopt;
}

bool qtToldOtherwise(const QProcessEnvironment& env, int argc, const char* const* args) {
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return true;
    // Starts at 1 because args[0] is the program's own name.
    for (int i = 1; i < argc && args[i]; ++i) {
        const QByteArray arg(args[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") ||
            arg.startsWith("--platform="))
            return true;
    }
    return false;
}

} // namespace

Session sessionFrom(const QProcessEnvironment& env) {
    if (const auto session = forced(env))
        return *session;
    // A non-empty WAYLAND_DISPLAY is enough, even beside XDG_SESSION_TYPE=x11.
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        env.value(QStringLiteral("XDG_SESSION_TYPE"))
                .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return Session::Wayland;
    return Session::X11;
}

QByteArray qtPluginFor(Session session, const QProcessEnvironment& env, int argc,
                       const char* const* args) {
    // A forced session outranks Qt's own settings: BILDFANG_PLATFORM=x11 with
    // QT_QPA_PLATFORM=wayland still yields "xcb".
    if (!forced(env) && qtToldOtherwise(env, argc, args))
        return {};
    if (session == Session::X11)
        return QByteArrayLiteral("xcb");
    // Qt tries the names in order; a forced Wayland gets no second choice.
    return forced(env) ? QByteArrayLiteral("wayland") : QByteArrayLiteral("wayland;xcb");
}

void chooseSession(int argc, const char* const* args) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Session session = sessionFrom(env);
    chosen() = session;
    const QByteArray plugin = qtPluginFor(session, env, argc, args);
    if (!plugin.isEmpty())
        qputenv("QT_QPA_PLATFORM", plugin);
}

Session currentSession() {
    if (!chosen())
        chosen() = sessionFrom(QProcessEnvironment::systemEnvironment());
    return *chosen();
}

QString settleSession(const QString& qtPlatformName) {
    if (currentSession() != Session::Wayland || qtPlatformName != QLatin1String("xcb"))
        return {};
    // From here currentSession reports X11, so a repeated call returns no second notice.
    chosen() = Session::X11;
    return QStringLiteral("bildfang: Qt erreicht die Wayland-Sitzung nicht (das Paket "
                          "qt6-wayland fehlt, oder der Compositor antwortet nicht); Bildfang "
                          "läuft über X11 (Xwayland).\n");
}

} // namespace platform
