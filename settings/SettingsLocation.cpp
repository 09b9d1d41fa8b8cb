/*
 * Builds the paths of the settings by joining strings; nothing here creates or checks a file. An
 * empty application-data folder stays empty through composeSettingsFolder and settingsFileIn, so
 * callers of settingsFilePath must expect an empty path.
 */
#include "settings/SettingsLocation.h"

#include "platform/Platform.h"

#include <QDir>

namespace settings {

QString defaultProductFolderName() {
    return QDir::separator() + QStringLiteral("Bildfang");
}

QString defaultSettingsFolderName() {
    return QDir::separator() + QStringLiteral("Settings");
}

QString composeSettingsFolder(const QString& appDataFolder, const QString& productFolderName,
                              const QString& settingsFolderName) {
    if (appDataFolder.isEmpty())
        return {};
    // Adds no separator: "/data", "/Bildfang" and "/Settings" give "/data/Bildfang/Settings", but
    // names without their leading separator would run together.
    return appDataFolder + productFolderName + settingsFolderName;
}

QString settingsFileIn(const QString& settingsFolder) {
    if (settingsFolder.isEmpty())
        return {};
    return settingsFolder + QDir::separator() + QStringLiteral("Settings.ini");
}

QString productFolder(const QString& appDataFolder, const QString& productFolderName) {
    if (appDataFolder.isEmpty())
        return {};
    return appDataFolder + productFolderName;
}

QString settingsFilePath(const QString& productFolderName, const QString& settingsFolderName) {
    return settingsFileIn(composeSettingsFolder(platform::current().appDataFolder(),
                                                productFolderName, settingsFolderName));
}

QString currentSettingsFile() {
    return settingsFilePath(defaultProductFolderName(), defaultSettingsFolderName());
}

} // namespace settings
