/*
 * Finds the TLS library files an upload depends on, fetches the two OpenSSL functions that add an
 * authority, and words the message for missing files. OpenSSL is reached through the dynamic
 * loader at run time. The first call to loadedSsl settles its answer for the whole process, so it
 * has to come after libcurl has brought libssl in.
 */
#include "save/TlsLibraries.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include "settings/CryptoLibrary.h"

#include <dlfcn.h>

namespace upload {

QStringList tlsLibraryFiles(const InstallSettings& install) {
    QStringList listed = install.tlsLibraries;
    if (!listed.isEmpty())
        return listed;
    // The objects holding these two functions are the ones an upload will
    // use. They are not loaded at start; what the loader finds now is what
    // the upload's libcurl will find.
    void* ssl = dlopen(settings::kSslLibraryFile, RTLD_LAZY | RTLD_LOCAL);
    if (!ssl)
        return {QString::fromLatin1(settings::kSslLibraryFile)};
    QStringList files;
    // The first function lives in libssl, the second in libcrypto. dlsym also searches the
    // libraries a handle depends on, so the libssl handle finds both, and dladdr then names the
    // file each address came from.
    for (const char* name : {"SSL_CTX_new", "EVP_MD_CTX_new"}) {
        Dl_info info{};
        const void* symbol = dlsym(ssl, name);
        if (symbol && dladdr(symbol, &info) != 0 && info.dli_fname != nullptr)
            files << QString::fromLocal8Bit(info.dli_fname);
    }
    // Closed only now: dli_fname belongs to the loader, and the names have been copied into
    // QStrings by this point.
    dlclose(ssl);
    return files;
}

const LoadedSsl* loadedSsl() {
    static std::once_flag once;
    static LoadedSsl functions;
    static bool found = false;
    std::call_once(once, [] {
        // RTLD_NOLOAD gives a handle only if the library is already in the process. The handle is
        // kept open so that the function pointers stay valid.
        void* ssl = dlopen(settings::kSslLibraryFile, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (!ssl)
            return;
        functions.certStore =
            reinterpret_cast<decltype(functions.certStore)>(dlsym(ssl, "SSL_CTX_get_cert_store"));
        functions.loadFile =
            reinterpret_cast<decltype(functions.loadFile)>(dlsym(ssl, "X509_STORE_load_file"));
        found = functions.certStore && functions.loadFile;
    });
    return found ? &functions : nullptr;
}

QStringList missingFiles(const QStringList& files, const QString& baseDir) {
    QStringList missing;
    // filePath leaves absolute entries unchanged, so baseDir matters for relative ones only.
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
