#pragma once
// What the options window decides without a widget.
#include "gfx/Fonts.h"
#include "settings/OptionState.h"

#include <QString>

namespace settings {

inline QString hintNotSaving() {
    return QStringLiteral("Achtung, Einstellungen werden zurzeit nicht gespeichert.");
}
inline QString hintFileCreated() {
    return QStringLiteral("Datei wurde erstellt ...");
}

// The account/upload panel's first button: without a file it only closes.
inline QString pickHostSaveCaption(bool fileExists) {
    return fileExists ? QStringLiteral("Speichern") : QStringLiteral("Ok");
}

// The stamp fields as the snippet canvas holds the chosen font: colour text,
// size in whole points (low 8 bits), name.
StampFont stampFontOf(const gfx::Font& canvasFont);

} // namespace settings
