#pragma once
// Takes a capture mode's picture from the screen, through the platform: the
// area is chosen by modeArea from what the desktop says now.
#include "capture/CaptureModes.h"
#include "gfx/Bitmap.h"

struct ModeCapture {
    gfx::Bitmap picture;
    QRect area; // desktop pixels
    ModeArea::Problem problem = ModeArea::Problem::None;
};

// What the desktop offers for choosing the area; reads the last cut's
// rectangle only for `--last-region`.
ModeInputs currentModeInputs(const ModeRequest& request);

// Throws bildfang::Error (German) when the screen cannot be copied; a
// problem with the area is returned, with no picture.
ModeCapture captureByMode(const ModeRequest& request);
