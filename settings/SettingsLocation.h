#pragma once
// Where the settings file lives: the application-data folder, the product
// folder, the settings folder, "Settings.ini". The two folder names carry
// their leading separator, so the pieces are simply put together.
#include <QString>

namespace settings {

QString defaultProductFolderName();  // "/Bildfang" with the native separator
QString defaultSettingsFolderName(); // "/Settings"

// Empty when the application-data folder is unknown: a settings folder at the
// file-system root would be somebody else's.
QString composeSettingsFolder(const QString& appDataFolder, const QString& productFolderName,
                              const QString& settingsFolderName);
// The file in a settings folder; empty for an empty folder.
QString settingsFileIn(const QString& settingsFolder);
// The product folder that deleting the settings removes; empty when unknown.
QString productFolder(const QString& appDataFolder, const QString& productFolderName);

// The file as the viewer and the save window build it at each access, from
// the application-data folder of this moment.
QString settingsFilePath(const QString& productFolderName, const QString& settingsFolderName);

// settingsFilePath with the program's own folder names.
QString currentSettingsFile();

} // namespace settings
