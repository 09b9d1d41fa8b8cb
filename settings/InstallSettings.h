#pragma once
// What the program needs from its installation, not from the user: read from
// install.ini beside the executable (else ../share/bildfang/install.ini); a
// missing file or key gives the built-in default.
#include "settings/TransferLimits.h"

#include <QString>
#include <QStringList>

// The upload's limits are its base (TransferLimits).
struct InstallSettings : TransferLimits {
    QString uploadHost = QStringLiteral("post.imageshack.us");
    QString uploadPath = QStringLiteral("/upload_api.php");
    QString apiKey; // no default: an upload without a key fails
    QString paintProgram = QStringLiteral("kolourpaint");
    QString paintWindowClass = QStringLiteral("kolourpaint");
    int paintWaitMs = 10000;
    // The TLS library files an upload needs; relative names lie beside the
    // executable. Empty: the OpenSSL objects this program has loaded.
    QStringList tlsLibraries;
    QString aboutLine = QStringLiteral("Bildfang - von Bildfang-Team");
    QString aboutLineAfterCopy = QStringLiteral("© Bildfang-Team");
    QString downloadAddress = QStringLiteral("https://bildfang.example.org/download");
    QString socialAddress = QStringLiteral("https://bildfang.example.org/community");
    // The error report's first contact line; the social and download pages follow it.
    QString contactAddress = QStringLiteral("https://bildfang.example.org/kontakt");
};

// The installation's file, read now; the owner of the windows reads it once
// at start and hands it to the windows that need it.
InstallSettings loadInstallSettings();
// Reads a file; missing keys keep the defaults above.
InstallSettings readInstallSettings(const QString& path);
