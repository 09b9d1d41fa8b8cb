#pragma once
// Every section and key of the settings file, in one place.
#include <QString>

namespace settings {

struct Key {
    const char* section;
    const char* name;
    QString sectionText() const { return QString::fromLatin1(section); }
    QString nameText() const { return QString::fromLatin1(name); }
};

namespace keys {
// The loader asks for "cbClipboard", the saver writes "cbClipBoard": the same
// key, since names match without regard to case.
inline constexpr Key cbClipboardRead{"MainSettings", "cbClipboard"};
inline constexpr Key cbClipBoardWrite{"MainSettings", "cbClipBoard"};
inline constexpr Key cbTimeStamp{"MainSettings", "cbTimeStamp"};
inline constexpr Key BorderColor{"MainSettings", "BorderColor"};
inline constexpr Key PenColor{"MainSettings", "PenColor"};
inline constexpr Key PenSize{"MainSettings", "PenSize"};
inline constexpr Key MainTeilPfad{"MainSettings", "teilPfad"};

inline constexpr Key fName{"SnippetSettings", "fName"};
inline constexpr Key fColor{"SnippetSettings", "fColor"};
inline constexpr Key fSize{"SnippetSettings", "fSize"};

inline constexpr Key cbShare{"PickHostSettings", "cbShare"};
inline constexpr Key cbBrowser{"PickHostSettings", "cbBrowser"};
// The upload target's name; empty or missing: the installation's own host.
inline constexpr Key Uploader{"PickHostSettings", "Uploader"};

inline constexpr Key tfProxyUser{"ProxySettings", "tfProxyUser"};
inline constexpr Key tfProxyServer{"ProxySettings", "tfProxyServer"};
inline constexpr Key tfPort{"ProxySettings", "tfPort"};
inline constexpr Key tfPW{"ProxySettings", "tfPW"};

inline constexpr Key Path{"Pfade", "Path"};
inline constexpr Key PfadeTeilPfad{"Pfade", "teilPfad"};
} // namespace keys

} // namespace settings
