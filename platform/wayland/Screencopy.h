#pragma once
// The screen through the compositor's own screencopy protocol
// (zwlr_screencopy_manager_v1, offered by sway and the other wlroots
// desktops): raw pixels of every output in shared memory, without the
// pointer, in one frame's time. The desktop portal needs the compositor's
// copy too, but goes through a separate program that writes and we read a
// PNG of the whole desktop, ten times slower.
#include "platform/wayland/OutputPicture.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {

struct ScreencopyResult {
    enum class Status {
        Taken,      // every output's picture is in `outputs`
        NotOffered, // the compositor has no screencopy (GNOME, KDE): the portal's turn
        Failed,     // it has, but the copy did not work; `failure` says why
        TimedOut,   // no frame in time: a road through the same compositor would wait as long
    };
    Status status = Status::Failed;
    std::vector<OutputPicture> outputs; // laid where they lie in the layout
    QString failure;                    // for the log, in English
};

// Takes the copy on a connection of its own to the compositor named by
// WAYLAND_DISPLAY, waiting at most `timeoutMs` for it.
ScreencopyResult screencopyOutputs(int timeoutMs = 5000);

// Begins screencopyOutputs() on a thread of its own, for the program's
// start: the compositor copies while Qt connects and the windows are made.
void startEarlyScreencopy(int timeoutMs = 5000);
// What startEarlyScreencopy() began, once it is done; none when nothing was
// begun or it was taken already.
std::optional<ScreencopyResult> takeEarlyScreencopy();

} // namespace platform
