#include "save/uSpeichern.h"

TfrmBildSpeichern::TfrmBildSpeichern() { setWindowTitle(QStringLiteral("Bild speichern")); }
