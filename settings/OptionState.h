#pragma once
// The options for the whole run as a plain value, and how they travel to and
// from the settings file. settings::Options holds them while the program runs.
#include "gfx/Color.h"
#include "settings/IniFile.h"
#include "settings/SecretBox.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace settings {

struct StampFont {
    static constexpr std::uint8_t kDefaultSize = 10;
    QString name = QStringLiteral("Arial");
    QString color = QStringLiteral("clRed"); // colour text, converted when a stamp is drawn
    std::uint8_t size = kDefaultSize;        // points, as stored
    // The points a stamp is drawn with. A size of 0 (what 256 to 511 leave in
    // the byte) means the default size, as in the font dialog.
    int points() const { return size != 0 ? size : kDefaultSize; }
    friend bool operator==(const StampFont&, const StampFont&) = default;
};

struct ProxyFields {
    QString user;
    QString server;
    QString port;
    QString password;
};

struct OptionState {
    bool clipboard = true;
    bool timestamp = false;
    gfx::ColorValue frameColor = gfx::clSilver;
    StampFont stamp;
    bool keepLocalCopy = true; // "lokal & online"
    bool openInBrowser = false;
    QString uploadTarget; // a definition's name; empty for the installation's host
    friend bool operator==(const OptionState&, const OptionState&) = default;
};

struct LoadedOptions {
    OptionState state;
    // A frame colour that is no colour: the message for the error box, naming
    // the key and the file. The
    // frame colour then keeps its value and the keys after it still load.
    std::optional<QString> error;
};

// The window's start-up read, in the file's key order, over `current`.
LoadedOptions loadOptions(const IniFile& ini, const OptionState& current);

// Each writes its keys with one read and one replace of the file (see
// IniFile::update), and is false, with nothing written, when the file does
// not exist.
// The main and time-stamp keys, in this order.
bool writeMainSettings(IniFile& ini, const OptionState& state);
// The account/upload panel's keys.
bool writeUploadSettings(IniFile& ini, const OptionState& state);
// The proxy keys; the password only protected. The key file is not touched
// when the settings file does not exist or refuses the write.
bool writeProxySettings(IniFile& ini, const ProxyFields& proxy, const SecretBox& box);
// "Einstellungen speichern": the main keys, then the proxy keys.
bool writeMainAndProxySettings(IniFile& ini, const OptionState& state, const ProxyFields& proxy,
                               const SecretBox& box);

} // namespace settings
