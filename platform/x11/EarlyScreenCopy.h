#pragma once
// The first still copy of an X11 desktop, taken on a thread of its own and a
// connection of its own while Qt starts. A desktop-sized copy needs as much
// fresh memory, and the kernel fills every fresh page before it is written;
// at 8K that alone took longer than the rest of the start. Taken beside the
// start, the filling, the server's reading and the copy cost the overlay
// nothing it has to wait for, unless the machine has no core to spare.
#include "gfx/Bitmap.h"

#include <QRect>

#include <optional>

namespace platform {

struct EarlyScreenCopy {
    QRect root; // device pixels of the root window: where the picture lies
    gfx::Bitmap picture;
};

// Begins the copy of the whole root window, unless a compositing manager
// runs (the overlay is then translucent and needs no still copy) or the
// display is not one this copy can read (no MIT-SHM, a pixel layout other
// than 32-bit BGRX): the overlay then takes its copy as it always did.
void startEarlyX11Copy();
// The copy begun, once it is done; none when none was begun or it failed.
// The first call takes it; later calls find none.
std::optional<EarlyScreenCopy> takeEarlyX11Copy();

} // namespace platform
