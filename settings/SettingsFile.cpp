/*
 * Prepares the place for saved settings and clears up after interrupted writes. createSettingsFile
 * makes the folder first and then an empty file in it, and reports failures as
 * bildfang::FileError; removeLeftoverTemporaries hands the folder to the platform code with the
 * current time and an age limit.
 */
#include "settings/SettingsFile.h"

#include "base/Errors.h"
#include "platform/posix/AtomicFile.h"
#include "platform/posix/SystemError.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

void createSettingsFile(const QString& folder) {
    const std::filesystem::path dir(QDir::fromNativeSeparators(folder).toStdString());
    std::error_code ec;
    // With an error code the call does not throw its own filesystem exception, so the caller gets
    // the FileError below. A folder that already exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw bildfang::FileError(QStringLiteral("Der Ordner \"%1\" kann nicht erstellt werden: %2")
                                      .arg(folder, platform::systemErrorText(ec.value()))
                                      .toStdString());
    const std::filesystem::path file = dir / "Settings.ini";
    // O_EXCL: an existing file, even one made a moment ago, is never touched.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST) {
        // A folder, a FIFO or a link to nothing in its place would take every
        // later write without a word and keep none.
        struct stat st {};
        // stat follows links, so a link to a regular file is accepted, while a link to nothing
        // makes stat fail and is refused.
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return;
        throw bildfang::FileError(
            QStringLiteral("\"%1\" ist keine gewöhnliche Datei; die Einstellungen können dort "
                           "nicht gespeichert werden.")
                .arg(QDir::toNativeSeparators(QString::fromStdString(file)))
                .toStdString());
    }
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2")
                                  .arg(QDir::toNativeSeparators(QString::fromStdString(file)),
                                       platform::systemErrorText(errno))
                                  .toStdString());
}

void removeLeftoverTemporaries(const QString& folder) {
    if (!folder.isEmpty())
        platform::removeStaleTemporaries(folder, std::chrono::system_clock::now(),
                                         kStaleTemporaryAge);
}

} // namespace settings
