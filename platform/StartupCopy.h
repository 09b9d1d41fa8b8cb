#pragma once
// The first screen copy, begun at the program's start.

namespace platform {

// Before Qt connects to the display: where the first copy is slow to come
// (Wayland), it is begun now, for the first capture to take up.
void beginStartupScreenCopy();

} // namespace platform
