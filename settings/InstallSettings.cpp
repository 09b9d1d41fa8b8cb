/*
 * Fills an InstallSettings from an INI file laid over the built-in defaults. loadInstallSettings
 * searches for the file and returns the plain defaults when it finds none, while
 * readInstallSettings takes a path directly. Each single value passes its field's current content
 * as the fallback, so the defaults stand in the struct alone and need no second copy here.
 */
#include "settings/InstallSettings.h"

#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

// The first candidate that is a regular file wins and the two are never merged, so a file beside
// the executable hides the shared one completely.
QString installFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/install.ini"),
                                     dir + QStringLiteral("/../share/bildfang/install.ini")})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}
} // namespace

InstallSettings loadInstallSettings() {
    const QString file = installFile();
    return file.isEmpty() ? InstallSettings{} : readInstallSettings(file);
}

InstallSettings readInstallSettings(const QString& path) {
    // Each value is read on its own with its default: a broken line costs only that value.
    const settings::IniFile ini(path);
    InstallSettings s;
    const QString upload = QStringLiteral("Upload");
    const QString paint = QStringLiteral("Paint");
    const QString about = QStringLiteral("About");
    s.uploadHost = ini.readString(upload, QStringLiteral("Host"), s.uploadHost);
    s.uploadPath = ini.readString(upload, QStringLiteral("Path"), s.uploadPath);
    s.apiKey = ini.readString(upload, QStringLiteral("ApiKey"), s.apiKey);
    s.extraCaFile = ini.readString(upload, QStringLiteral("CaFile"), s.extraCaFile);
    // The four transfer limits are raised to at least 1: a stored 0 or -5 becomes 1.
    s.connectTimeoutSeconds = std::max(
        1, ini.readInteger(upload, QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds));
    s.lowSpeedSeconds =
        std::max(1, ini.readInteger(upload, QStringLiteral("LowSpeedTime"), s.lowSpeedSeconds));
    s.lowSpeedBytes =
        std::max(1, ini.readInteger(upload, QStringLiteral("LowSpeedLimit"), s.lowSpeedBytes));
    s.totalTimeoutSeconds =
        std::max(1, ini.readInteger(upload, QStringLiteral("TotalTimeout"), s.totalTimeoutSeconds));
    // Empty parts are dropped, so "a;;b" gives two names. An empty value leaves the default list.
    const QString libraries = ini.readString(upload, QStringLiteral("TlsLibraries"), QString());
    if (!libraries.isEmpty())
        s.tlsLibraries = libraries.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    s.paintProgram = ini.readString(paint, QStringLiteral("Program"), s.paintProgram);
    s.paintWindowClass = ini.readString(paint, QStringLiteral("WindowClass"), s.paintWindowClass);
    // Unlike the limits above, 0 is allowed here; -5 becomes 0 and 700000 becomes 600000.
    s.paintWaitMs =
        std::clamp(ini.readInteger(paint, QStringLiteral("WaitMs"), s.paintWaitMs), 0, 600000);
    s.aboutLine = ini.readString(about, QStringLiteral("Line"), s.aboutLine);
    s.aboutLineAfterCopy =
        ini.readString(about, QStringLiteral("LineAfterCopy"), s.aboutLineAfterCopy);
    s.downloadAddress = ini.readString(about, QStringLiteral("Download"), s.downloadAddress);
    s.socialAddress = ini.readString(about, QStringLiteral("Social"), s.socialAddress);
    s.contactAddress = ini.readString(about, QStringLiteral("Contact"), s.contactAddress);
    return s;
}
