#pragma once
// The sections and keys the program reads and writes, and a few it never
// uses (odd case, blanks, a quote), for the settings harnesses to look up.
#include "settings/SettingsKeys.h"

#include <QString>

namespace fuzznames {

struct Name {
    QString section;
    QString key;
};

inline Name of(const settings::Key& key) {
    return {key.sectionText(), key.nameText()};
}

namespace k = settings::keys;
inline const Name kNames[] = {
    of(k::cbClipBoardWrite),
    of(k::cbTimeStamp),
    of(k::BorderColor),
    of(k::PenColor),
    of(k::PenSize),
    of(k::MainTeilPfad),
    of(k::fName),
    of(k::fColor),
    of(k::fSize),
    of(k::cbShare),
    of(k::cbBrowser),
    of(k::tfProxyUser),
    of(k::tfProxyServer),
    of(k::tfPort),
    of(k::tfPW),
    of(k::Path),
    of(k::PfadeTeilPfad),
    {"mainsettings", "PENSIZE"},
    {"Neu", "a b"},
    {"x", "'q"},
};

} // namespace fuzznames
