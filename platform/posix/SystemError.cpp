/*
 * Builds one line of German text from an errno value, using a fixed table of common causes and the
 * C library's own wording.
 */
#include "platform/posix/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

const char* germanCause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "kein Platz mehr auf dem Datenträger";
    case EROFS:
        return "der Datenträger ist schreibgeschützt";
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case ENAMETOOLONG:
        return "der Name ist zu lang";
    case ENOENT:
    case ENOTDIR:
        return "der Ordner oder die Datei existiert nicht";
    case EISDIR:
        return "das Ziel ist ein Ordner";
    case EEXIST:
        return "die Datei existiert schon";
    case EIO:
        return "Ein-/Ausgabefehler des Datenträgers";
    case ELOOP:
        return "zu viele verkettete Verknüpfungen";
    case EMFILE:
    case ENFILE:
        return "zu viele offene Dateien";
    default:
        // No wording of ours: systemErrorText tests for the null and wraps the system's text in a
        // general phrase.
        return nullptr;
    }
}

} // namespace

QString systemErrorText(int error) {
    // A later strerror call may overwrite the returned text, so it is copied at once.
    const QString raw = QString::fromLocal8Bit(std::strerror(error));
    const char* cause = germanCause(error);
    if (!cause)
        return QStringLiteral("Systemfehler (%1)").arg(raw);
    // Both values go into one arg call, so a percent sign in the first is never read as the place
    // for the second.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(cause), raw);
}

} // namespace platform
