#pragma once
// The TLS library files an upload needs, and what to tell the user when some
// are missing.
#include "settings/InstallSettings.h"

#include <QStringList>

#include <openssl/ssl.h>

namespace upload {

// The files as the installation lists them (relative names beside the
// executable), else the files of the OpenSSL objects this program has loaded.
QStringList tlsLibraryFiles(const InstallSettings& install);
// The functions that add an authority to a TLS context, from the libssl the
// upload's libcurl has loaded (the program links none); null before that.
struct LoadedSsl {
    X509_STORE* (*certStore)(const SSL_CTX* context) = nullptr;
    int (*loadFile)(X509_STORE* store, const char* file) = nullptr;
};
const LoadedSsl* loadedSsl();
// The entries of `files` that are no file; relative ones are looked up in `baseDir`.
QStringList missingFiles(const QStringList& files, const QString& baseDir);
// The error window's lines for the missing files: the header alone when none is missing.
QStringList missingLibraryLines(const QStringList& missing);
// The error window's headline when an upload cannot go for missing files.
QString missingLibrariesHeadline();

} // namespace upload
