#include "settings/InstallSettings.h"

#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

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
    s.uploadHost = ini.ReadString(upload, QStringLiteral("Host"), s.uploadHost);
    s.uploadPath = ini.ReadString(upload, QStringLiteral("Path"), s.uploadPath);
    s.apiKey = ini.ReadString(upload, QStringLiteral("ApiKey"), s.apiKey);
    s.extraCaFile = ini.ReadString(upload, QStringLiteral("CaFile"), s.extraCaFile);
    s.connectTimeoutSeconds = std::max(
        1, ini.ReadInteger(upload, QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds));
    s.lowSpeedSeconds =
        std::max(1, ini.ReadInteger(upload, QStringLiteral("LowSpeedTime"), s.lowSpeedSeconds));
    s.lowSpeedBytes =
        std::max(1, ini.ReadInteger(upload, QStringLiteral("LowSpeedLimit"), s.lowSpeedBytes));
    s.totalTimeoutSeconds =
        std::max(1, ini.ReadInteger(upload, QStringLiteral("TotalTimeout"), s.totalTimeoutSeconds));
    const QString libraries = ini.ReadString(upload, QStringLiteral("TlsLibraries"), QString());
    if (!libraries.isEmpty())
        s.tlsLibraries = libraries.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    s.paintProgram = ini.ReadString(paint, QStringLiteral("Program"), s.paintProgram);
    s.paintWindowClass = ini.ReadString(paint, QStringLiteral("WindowClass"), s.paintWindowClass);
    s.paintWaitMs =
        std::clamp(ini.ReadInteger(paint, QStringLiteral("WaitMs"), s.paintWaitMs), 0, 600000);
    s.aboutLine = ini.ReadString(about, QStringLiteral("Line"), s.aboutLine);
    s.aboutLineAfterCopy =
        ini.ReadString(about, QStringLiteral("LineAfterCopy"), s.aboutLineAfterCopy);
    s.downloadAddress = ini.ReadString(about, QStringLiteral("Download"), s.downloadAddress);
    s.socialAddress = ini.ReadString(about, QStringLiteral("Social"), s.socialAddress);
    s.contactAddress = ini.ReadString(about, QStringLiteral("Contact"), s.contactAddress);
    return s;
}
