#pragma once
// A picture we put on the clipboard stays pasteable after the program ends.
// X11 keeps a clipboard only while its owner runs: with a clipboard manager
// (the owner of CLIPBOARD_MANAGER) Qt hands the content over as the
// application ends; without one, a small helper process takes the picture
// and serves it until another program takes the clipboard.
#include <QString>

namespace platform {

enum class ClipboardKept { NothingToKeep, ByManager, ByHelper, Lost };

// Call once the event loop has ended, while the application still stands.
// Returns once the helper owns the clipboard, or after `timeoutMs`.
ClipboardKept keepClipboardPicture(bool managerRunning, const QString& helperProgram,
                                   int timeoutMs = 5000);

// The same for a text on the clipboard; the helper takes it with --text.
ClipboardKept keepClipboardText(bool managerRunning, const QString& helperProgram,
                                int timeoutMs = 5000);

// bildfang-clipboard beside the executable (a build), else in
// ../libexec/bildfang/ (an installation); empty when neither is there.
QString clipboardHelperProgram();

} // namespace platform
