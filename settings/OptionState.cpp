/*
 * Moves the options between OptionState and the settings file. Loading reads key by key into a
 * copy of the caller's state and hands back a message instead of throwing when the frame colour
 * cannot be converted. Each write function passes IniFile::update a callback that gathers its
 * changes, and two helpers supply the main and proxy groups so that they can be stored separately
 * or together.
 */
#include "settings/OptionState.h"

#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "settings/SettingsKeys.h"
#include "settings/ValueForms.h"

#include <QDir>

namespace settings {

namespace {

bool readBool(const IniFile& ini, const Key& key, bool fallback) {
    return ini.readBool(key.sectionText(), key.nameText(), fallback);
}

void write(IniChanges& changes, const Key& key, const QString& value) {
    changes.writeString(key.sectionText(), key.nameText(), value);
}

void changeMainSettings(IniChanges& changes, const OptionState& s) {
    write(changes, keys::cbClipBoardWrite, boolText(s.clipboard));
    write(changes, keys::cbTimeStamp, boolText(s.timestamp));
    write(changes, keys::BorderColor, colorText(s.frameColor));
    write(changes, keys::fName, s.stamp.name);
    write(changes, keys::fColor, s.stamp.color);
    write(changes, keys::fSize, QString::number(s.stamp.size));
}

// Call this from inside an update callback only: protect() is then reached just when update asks
// for the changes. An empty password is still written, as empty text, and so replaces one stored
// earlier.
void changeProxySettings(IniChanges& changes, const ProxyFields& proxy, const SecretBox& box) {
    // Protected first: when the key is unusable, no proxy key is written. No
    // password needs no protection, and no key file is made for it.
    const QString password = proxy.password.isEmpty() ? QString() : box.protect(proxy.password);
    write(changes, keys::tfProxyUser, proxy.user);
    write(changes, keys::tfProxyServer, proxy.server);
    write(changes, keys::tfPort, proxy.port);
    write(changes, keys::tfPW, password);
}

} // namespace

// Every field of `current` is overwritten from the file or by the fallback given here, except the
// frame colour when its text does not convert. A missing key therefore gives the fallback, not the
// value in `current`.
LoadedOptions loadOptions(const IniFile& ini, const OptionState& current) {
    LoadedOptions loaded{current, std::nullopt};
    OptionState& s = loaded.state;
    s.clipboard = readBool(ini, keys::cbClipboardRead, true);
    s.timestamp = readBool(ini, keys::cbTimeStamp, false);
    try {
        // A throw leaves before the assignment, so frameColor still holds the value from
        // `current`.
        s.frameColor = ini.readColor(keys::BorderColor.sectionText(), keys::BorderColor.nameText(),
                                     QStringLiteral("clSilver"));
    } catch (const bildfang::ConversionError&) {
        loaded.error =
            QStringLiteral("Der Schlüssel \"%1\" in der Datei \"%2\" hat einen "
                           "ungültigen Wert: %3")
                .arg(keys::BorderColor.nameText(), QDir::toNativeSeparators(ini.fileName()),
                     bildfang::describeCurrentException());
    }
    s.stamp.name =
        ini.readString(keys::fName.sectionText(), keys::fName.nameText(), QStringLiteral("Arial"));
    // The size is a byte: only the low 8 bits of the stored number count.
    s.stamp.size = static_cast<std::uint8_t>(
        ini.readInteger(keys::fSize.sectionText(), keys::fSize.nameText(), 10) & 0xFF);
    s.stamp.color = ini.readString(keys::fColor.sectionText(), keys::fColor.nameText(),
                                   QStringLiteral("clRed"));
    s.keepLocalCopy = readBool(ini, keys::cbShare, true);
    s.openInBrowser = readBool(ini, keys::cbBrowser, false);
    s.uploadTarget = ini.readString(keys::Uploader.sectionText(), keys::Uploader.nameText(), {});
    return loaded;
}

bool writeMainSettings(IniFile& ini, const OptionState& s) {
    return ini.update([&](IniChanges& changes) { changeMainSettings(changes, s); });
}

bool writeUploadSettings(IniFile& ini, const OptionState& s) {
    // The built-in host needs no key: a file that never chose another stays as it was.
    const bool targetStored =
        !ini.readString(keys::Uploader.sectionText(), keys::Uploader.nameText(), {}).isEmpty();
    // The upload target has two cases. With "A" stored and the built-in host chosen, the empty
    // target must be written, or "A" would come back at the next load; with nothing stored and
    // nothing chosen, the key is left out.
    return ini.update([&](IniChanges& changes) {
        write(changes, keys::cbShare, boolText(s.keepLocalCopy));
        write(changes, keys::cbBrowser, boolText(s.openInBrowser));
        if (targetStored || !s.uploadTarget.isEmpty())
            write(changes, keys::Uploader, s.uploadTarget);
    });
}

bool writeProxySettings(IniFile& ini, const ProxyFields& proxy, const SecretBox& box) {
    return ini.update([&](IniChanges& changes) { changeProxySettings(changes, proxy, box); });
}

// One update covers both groups. With two, a failure in the second would leave new main keys
// beside old proxy keys.
bool writeMainAndProxySettings(IniFile& ini, const OptionState& s, const ProxyFields& proxy,
                               const SecretBox& box) {
    return ini.update([&](IniChanges& changes) {
        changeMainSettings(changes, s);
        changeProxySettings(changes, proxy, box);
    });
}

} // namespace settings
