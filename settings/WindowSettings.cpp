/*
 * Reads and writes the pen and folder settings as typed values. Readers go through read with a
 * fallback for each key, and writers collect their values in one IniFile::update call.
 */
#include "settings/WindowSettings.h"

#include "settings/SettingsKeys.h"
#include "settings/ValueForms.h"

namespace settings {

namespace {

QString read(const IniFile& ini, const Key& key, const QString& fallback) {
    return ini.readString(key.sectionText(), key.nameText(), fallback);
}

void write(IniChanges& changes, const Key& key, const QString& value) {
    changes.writeString(key.sectionText(), key.nameText(), value);
}

} // namespace

PenSettings readPenSettings(const IniFile& ini) {
    PenSettings pen;
    // The fallback name passes through the same parser as a stored value. Stored text that is no
    // colour throws instead of giving the fallback.
    pen.color = parseColorText(read(ini, keys::PenColor, QStringLiteral("clBtnFace")));
    pen.size = ini.readInteger(keys::PenSize.sectionText(), keys::PenSize.nameText(), 2);
    return pen;
}

void writePenSettings(IniFile& ini, const PenSettings& pen) {
    ini.update([&](IniChanges& changes) {
        write(changes, keys::PenColor, colorText(pen.color));
        write(changes, keys::PenSize, QString::number(pen.size));
    });
}

QString readSaveAsFolder(const IniFile& ini, const QString& desktopFolder) {
    return read(ini, keys::PfadeTeilPfad, desktopFolder);
}

QString readCancelFolder(const IniFile& ini, const QString& desktopFolder) {
    // Differs from readSaveAsFolder when the file exists but lacks the key: the result is then
    // empty, not the desktop.
    return ini.exists() ? read(ini, keys::PfadeTeilPfad, QString()) : desktopFolder;
}

void writeChosenFolders(IniFile& ini, const QString& currentFolder, const QString& chosenFolder) {
    ini.update([&](IniChanges& changes) {
        write(changes, keys::Path, currentFolder);
        write(changes, keys::PfadeTeilPfad, chosenFolder);
    });
}

QString readMainFolder(const IniFile& ini, const QString& targetFolder) {
    // The same key name also stands in the section "Pfade"; writeChosenFolders changes that one,
    // not this.
    return read(ini, keys::MainTeilPfad, targetFolder);
}

} // namespace settings
