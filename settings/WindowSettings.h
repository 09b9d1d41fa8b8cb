#pragma once
// The settings-file keys that the viewer and the save window read and write.
// Each caller opens the file by name for its handler (see SettingsLocation).
#include "gfx/Color.h"
#include "settings/IniFile.h"

#include <QString>

namespace settings {

struct PenSettings {
    gfx::ColorValue color = gfx::clBtnFace;
    int size = 2;
};

// When the edit panel opens, with or without the file. A stored pen colour
// that is no colour throws bildfang::ConversionError.
PenSettings readPenSettings(const IniFile& ini);
// After a pen colour was picked; nothing without the file.
void writePenSettings(IniFile& ini, const PenSettings& pen);

// "Speichern unter": the stored save folder, else `desktopFolder` (with its
// trailing separator). An empty stored value stays empty.
QString readSaveAsFolder(const IniFile& ini, const QString& desktopFolder);
// The save window's "Abbrechen" buttons: the stored save folder (empty when
// the key is missing) while the file exists, else `desktopFolder`.
QString readCancelFolder(const IniFile& ini, const QString& desktopFolder);
// The folder chooser's "Speichern": its current folder, then the folder last
// clicked; nothing without the file.
void writeChosenFolders(IniFile& ini, const QString& currentFolder, const QString& chosenFolder);
// The file-name field's rule: the main section's folder, else `targetFolder`.
QString readMainFolder(const IniFile& ini, const QString& targetFolder);

} // namespace settings
