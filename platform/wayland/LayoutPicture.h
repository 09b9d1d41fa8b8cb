#pragma once
// A picture of the whole desktop laid onto the logical layout of its screens.
// A portal draws the picture at one scale for every screen: on a desktop with
// mixed scale factors at the highest (5760×2160 for a 2880×1080 layout with
// one screen at scale 2), so the picture's own size, not any one screen's
// ratio, says how many pixels a logical pixel covers.
#include "gfx/Bitmap.h"
#include "platform/wayland/OutputPicture.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace platform {

struct LayoutPicture {
    gfx::Bitmap bitmap; // layout.size() × scale, from the layout's top-left corner
    double scale = 1.0; // picture pixels per logical pixel
};

// A picture whose height does not follow its width's scale is stretched to
// it, so that one scale holds for both directions.
LayoutPicture layOut(const QImage& picture, const QRect& layout);

// The outputs' own pictures laid onto the layout at the highest scale among
// them, as a portal draws it: an output at that scale keeps its pixels, one
// at a lower scale is enlarged (each pixel a block where the ratio is whole).
// What no output covers is black. One output that is the whole layout is
// taken as it is, without a copy.
LayoutPicture layOutOutputs(std::vector<OutputPicture> outputs, const QRect& layout);

} // namespace platform
