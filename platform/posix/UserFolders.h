#pragma once
// The user's base folders by the XDG rules: a variable that is unset, empty or
// not an absolute path is ignored, and the folder below the home is used. The
// home is $HOME when that is an absolute path, else the account's home from
// the password database; without either there is no folder, and the callers
// save nothing rather than write somewhere that is not the user's.
#include <QString>

namespace platform {

// The rule on given values; `belowHome` is e.g. ".config". Empty when unknown.
QString xdgBaseFolder(const QString& xdgValue, const QString& envHome, const QString& accountHome,
                      const QString& belowHome);

// The same on this process's environment and account.
QString configHome(); // XDG_CONFIG_HOME, else ~/.config
QString dataHome();   // XDG_DATA_HOME, else ~/.local/share

} // namespace platform
