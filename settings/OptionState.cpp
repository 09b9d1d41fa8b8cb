#include "settings/OptionState.h"

#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "settings/SettingsKeys.h"
#include "settings/ValueForms.h"

namespace settings {

namespace {

bool readBool(const IniFile& ini, const Key& key, bool fallback) {
    return ini.ReadBool(key.sectionText(), key.nameText(), fallback);
}

void write(IniFile& ini, const Key& key, const QString& value) {
    ini.WriteString(key.sectionText(), key.nameText(), value);
}

} // namespace

LoadedOptions loadOptions(const IniFile& ini, const OptionState& current) {
    LoadedOptions loaded{current, std::nullopt};
    OptionState& s = loaded.state;
    s.clipboard = readBool(ini, keys::cbClipboardRead, true);
    s.timestamp = readBool(ini, keys::cbTimeStamp, false);
    try {
        s.frameColor = ini.ReadColor(keys::BorderColor.sectionText(), keys::BorderColor.nameText(),
                                     QStringLiteral("clSilver"));
    } catch (const bildfang::ConversionError&) {
        loaded.error = bildfang::describeCurrentException();
    }
    s.stamp.name =
        ini.ReadString(keys::fName.sectionText(), keys::fName.nameText(), QStringLiteral("Arial"));
    // The size is a byte: only the low 8 bits of the stored number count.
    s.stamp.size = static_cast<std::uint8_t>(
        ini.ReadInteger(keys::fSize.sectionText(), keys::fSize.nameText(), 10) & 0xFF);
    s.stamp.color = ini.ReadString(keys::fColor.sectionText(), keys::fColor.nameText(),
                                   QStringLiteral("clRed"));
    s.keepLocalCopy = readBool(ini, keys::cbShare, true);
    s.openInBrowser = readBool(ini, keys::cbBrowser, false);
    return loaded;
}

bool writeMainSettings(IniFile& ini, const OptionState& s) {
    if (!ini.exists())
        return false;
    write(ini, keys::cbClipBoardWrite, boolText(s.clipboard));
    write(ini, keys::cbTimeStamp, boolText(s.timestamp));
    write(ini, keys::BorderColor, colorText(s.frameColor));
    write(ini, keys::fName, s.stamp.name);
    write(ini, keys::fColor, s.stamp.color);
    write(ini, keys::fSize, QString::number(s.stamp.size));
    return true;
}

bool writeUploadSettings(IniFile& ini, const OptionState& s) {
    if (!ini.exists())
        return false;
    write(ini, keys::cbShare, boolText(s.keepLocalCopy));
    write(ini, keys::cbBrowser, boolText(s.openInBrowser));
    return true;
}

bool writeProxySettings(IniFile& ini, const ProxyFields& proxy, const SecretBox& box) {
    if (!ini.exists())
        return false;
    // Protected first: when the key is unusable, no proxy key is written.
    const QString password = box.protect(proxy.password);
    write(ini, keys::tfProxyUser, proxy.user);
    write(ini, keys::tfProxyServer, proxy.server);
    write(ini, keys::tfPort, proxy.port);
    write(ini, keys::tfPW, password);
    return true;
}

} // namespace settings
