/*
 * Serves the windows with folder, settings file and screen routines, and checks for the TLS
 * libraries before an upload. The folder, deletion and screen calls go through
 * platform::current(), so a platform must be installed first. The TLS check is a chain:
 * tlsLibraryFiles names the files, missingFiles filters them, missingLibraryLines words the result
 * and CheckSslLibraries puts it into frmErrors, which must exist by then.
 */
#include "app/uCodes.h"

#include "app/InstallSettings.h"
#include "app/Windows.h"
#include "errors/uErrors.h"
#include "platform/Errors.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

QString GetSpecialFolder(int folderId) {
    const platform::Platform& p = platform::current();
    switch (folderId) {
    case CSIDL_DESKTOPDIRECTORY:
        return p.desktopFolder();
    case CSIDL_APPDATA:
        return p.appDataFolder();
    default:
        return {};
    }
}

void CreateSettingsFile(const QString& folder) {
    const std::filesystem::path dir(QDir::fromNativeSeparators(folder).toStdString());
    // With an error_code the library reports failure here instead of throwing its own exception,
    // so callers get a FileError with the path. A folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw bildfang::FileError(
            QStringLiteral("Der Ordner \"%1\" kann nicht erstellt werden: %2")
                .arg(folder, QString::fromLocal8Bit(ec.message().c_str()))
                .toStdString());
    const std::filesystem::path file = dir / "Settings.ini";
    // O_EXCL: an existing file, even one made a moment ago, is never touched.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Creating the file was all that was wanted: it stays empty, and the descriptor is closed at
    // once.
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // An existing file counts as success, which makes repeated calls harmless to the user's
    // settings.
    if (errno == EEXIST)
        return;
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2")
                                  .arg(QDir::toNativeSeparators(QString::fromStdString(file)),
                                       QString::fromLocal8Bit(std::strerror(errno)))
                                  .toStdString());
}

bool DeleteFolder(const QString& path) { return platform::current().deleteForGood(path); }

// On a 1920x1080 screen with 1920x1040 available from the origin, available.bottom() is 1039, so
// the result is 1080 - 1040 = 40. If the available area starts at y = 40 instead, the strip is at
// the top and the result is 1080.
int taskbarHeightFor(const QSize& screen, const QRect& available) {
    const QRect whole(QPoint(0, 0), screen);
    if (!available.isValid() || available.contains(whole))
        return -1;
    // QRect's right() and bottom() are the last pixel inside, one less than position plus size;
    // hence whole.right() here and the + 1 below.
    const bool bottomStrip = available.top() <= 0 && available.left() <= 0 &&
                             available.right() >= whole.right() &&
                             available.bottom() < whole.bottom();
    if (bottomStrip)
        return screen.height() - (available.bottom() + 1);
    return screen.height(); // a strip at the top or a side starts at the top edge
}

int GetTaskbarHeight() {
    const platform::Platform& p = platform::current();
    return taskbarHeightFor(p.primaryScreenSize(), p.primaryAvailableGeometry());
}

void CaptureScreen(gfx::Bitmap& bitmap) { bitmap = platform::current().grabScreen(); }

QStringList tlsLibraryFiles() {
    const QStringList listed = installSettings().tlsLibraries;
    if (!listed.isEmpty())
        return listed;
    // The objects holding these two functions are the ones an upload will use.
    QStringList files;
    // dladdr maps an address to the loaded object containing it. Both functions are asked because
    // OpenSSL usually splits them between libssl and libcrypto; if one object holds both, its name
    // is listed twice.
    for (const void* symbol : {reinterpret_cast<const void*>(&SSL_CTX_new),
                               reinterpret_cast<const void*>(&EVP_MD_CTX_new)}) {
        Dl_info info{};
        // Unlike most C calls, dladdr returns 0 for failure.
        if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr)
            files << QString::fromLocal8Bit(info.dli_fname);
    }
    return files;
}

QStringList missingFiles(const QStringList& files, const QString& baseDir) {
    QStringList missing;
    const QDir base(baseDir);
    // filePath leaves an absolute name as it is, so baseDir matters only for relative ones. A
    // folder of that name counts as missing; a link to a file does not.
    for (const QString& file : files)
        if (!QFileInfo(base.filePath(file)).isFile())
            missing << file;
    return missing;
}

// Two missing files give five lines: header, two names, two lines of advice. One gives four, in
// the singular.
QStringList missingLibraryLines(const QStringList& missing) {
    const bool one = missing.size() == 1;
    QStringList lines{one || missing.isEmpty()
                          ? QStringLiteral("Folgende Datei konnte nicht gefunden werden:")
                          : QStringLiteral("Folgende Dateien konnten nicht gefunden werden:")};
    if (missing.isEmpty())
        return lines;
    for (const QString& file : missing)
        lines << QStringLiteral("- ") + file;
    if (one)
        lines << QStringLiteral("Hinweis: Sie benötigen diese Datei um Bilder hochzuladen.")
              << QStringLiteral("Diese muss im selben Pfad wie das Programm selbst sein.");
    else
        lines << QStringLiteral("Hinweis: Sie benötigen diese Dateien um Bilder hochzuladen.")
              << QStringLiteral("Diese müssen im selben Pfad wie das Programm selbst sein.");
    return lines;
}

void CheckSslLibraries() { CheckSslLibraries(tlsLibraryFiles(), QCoreApplication::applicationDirPath()); }

// The lines are set in either case, so names from an earlier check do not linger once the files
// are found.
void CheckSslLibraries(const QStringList& files, const QString& baseDir) {
    const QStringList missing = missingFiles(files, baseDir);
    if (!missing.isEmpty())
        frmErrors->labelBeschreibung->setText(
            QStringLiteral("Fehler - Bild konnte nicht hochgeladen werden."));
    frmErrors->setLines(missingLibraryLines(missing));
    if (!missing.isEmpty())
        frmErrors->show();
    // Back to the top, so that a long list is read from its header.
    frmErrors->lbErrors->moveCursor(QTextCursor::Start);
}
