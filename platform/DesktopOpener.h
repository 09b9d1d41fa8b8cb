#pragma once
// Opens a folder in the desktop's file manager through xdg-open, the way
// every Linux desktop agrees on. xdg-open starts at once but finds out only
// later that nothing on the desktop takes a folder: `refused` then runs,
// on the main thread, so the user is told instead of left waiting.
#include <QString>

#include <functional>

namespace platform {

// False when no opener could be started at all.
bool openFolderWithDesktop(const QString& path, std::function<void()> refused);

// xdg-open's exit codes for "no tool found" and "the action failed"; any
// other ending (a file manager it ran and the user closed) is no refusal.
bool openerRefused(int exitCode);

} // namespace platform
