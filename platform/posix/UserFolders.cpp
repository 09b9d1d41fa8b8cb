/*
 * Works out the user's configuration and data folders from environment variables and, if need be,
 * the password database. The two getters only name their variable and the folder below the home;
 * fromEnvironment collects the values, and xdgBaseFolder decides on them without touching the
 * system.
 */
#include "platform/posix/UserFolders.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isAbsolute(const QString& path) {
    return path.startsWith(QLatin1Char('/'));
}

QString accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry is no error for getpwuid_r: it returns 0 and leaves found null,
    // so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    // pw_dir points into buffer, so the text is converted before buffer goes.
    return QFile::decodeName(found->pw_dir);
}

QString fromEnvironment(const char* variable, const QString& belowHome) {
    const QString envHome = qEnvironmentVariable("HOME");
    // The password database only when it is needed.
    const QString xdg = qEnvironmentVariable(variable);
    const bool needAccount = !isAbsolute(xdg) && !isAbsolute(envHome);
    return xdgBaseFolder(xdg, envHome, needAccount ? accountHome() : QString(), belowHome);
}

} // namespace

QString xdgBaseFolder(const QString& xdgValue, const QString& envHome, const QString& accountHome,
                      const QString& belowHome) {
    if (isAbsolute(xdgValue))
        return QDir::cleanPath(xdgValue);
    const QString home = isAbsolute(envHome) ? envHome : accountHome;
    if (!isAbsolute(home))
        return {};
    // cleanPath also folds double slashes: a home of "/" gives "/.config".
    return QDir::cleanPath(home + QLatin1Char('/') + belowHome);
}

QString configHome() {
    return fromEnvironment("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataHome() {
    return fromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

} // namespace platform
