/*
 * Keeps one process-wide copy of the install settings, filled on the first request and handed out
 * by reference afterwards; a copy set before that request keeps the install file from being looked
 * for at all.
 */
#include "app/InstallSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {
std::optional<InstallSettings>& cached() {
    static std::optional<InstallSettings> instance;
    return instance;
}

QString installFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    // Order matters: a file beside the program wins over the shared one.
    for (const QString& candidate :
         {dir + QStringLiteral("/install.ini"), dir + QStringLiteral("/../share/bildfang/install.ini")})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}
} // namespace

const InstallSettings& installSettings() {
    if (!cached()) {
        const QString file = installFile();
        cached() = file.isEmpty() ? InstallSettings{} : readInstallSettings(file);
    }
    return *cached();
}

void setInstallSettings(const InstallSettings& settings) { cached() = settings; }

InstallSettings readInstallSettings(const QString&) { return {}; }
