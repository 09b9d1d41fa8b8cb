#include "save/TlsLibraries.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

namespace upload {

QStringList tlsLibraryFiles(const InstallSettings& install) {
    QStringList listed = install.tlsLibraries;
    if (!listed.isEmpty())
        return listed;
    // The objects holding these two functions are the ones an upload will use.
    QStringList files;
    for (const void* symbol : {reinterpret_cast<const void*>(&SSL_CTX_new),
                               reinterpret_cast<const void*>(&EVP_MD_CTX_new)}) {
        Dl_info info{};
        if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr)
            files << QString::fromLocal8Bit(info.dli_fname);
    }
    return files;
}

QStringList missingFiles(const QStringList& files, const QString& baseDir) {
    QStringList missing;
    const QDir base(baseDir);
    for (const QString& file : files)
        if (!QFileInfo(base.filePath(file)).isFile())
            missing << file;
    return missing;
}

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
        lines << QStringLiteral("Hinweis: Sie benötigen diese Datei, um Bilder hochzuladen.")
              << QStringLiteral("Diese muss im selben Pfad wie das Programm selbst sein.");
    else
        lines << QStringLiteral("Hinweis: Sie benötigen diese Dateien, um Bilder hochzuladen.")
              << QStringLiteral("Diese müssen im selben Pfad wie das Programm selbst sein.");
    return lines;
}

QString missingLibrariesHeadline() {
    return QStringLiteral("Fehler - Bild konnte nicht hochgeladen werden.");
}

} // namespace upload
