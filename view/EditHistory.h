#pragma once
// The edit history: up to 50 picture states after state 0 (the snippet as it
// arrived). Each state keeps only the rectangle its stroke changed, with the
// pixels before and after, so stepping costs the size of a stroke, not of the
// picture; the pixels it gives back are those a full copy would.
#include "gfx/Bitmap.h"

#include <QRect>

#include <cstddef>
#include <vector>

class EditHistory {
public:
    static constexpr int kLimit = 50;

    // Forgets every state; `origin` becomes state 0.
    void reset(const gfx::Bitmap& origin);

    // The number of the state shown; 0 is the origin.
    int count() const { return count_; }
    // States 1..stored() exist.
    int stored() const { return static_cast<int>(deltas_.size()); }
    bool canStepBack() const { return count_ > 0; }
    bool canStepForward() const { return count_ < stored(); }

    // Records `picture` as the state after the one shown and drops every later
    // state. At the limit nothing is recorded and false comes back.
    bool record(const gfx::Bitmap& picture);
    // The neighbouring state, which is now the one shown. Only where it exists.
    const gfx::Bitmap& stepBack();
    const gfx::Bitmap& stepForward();
    // The state shown, as recorded.
    const gfx::Bitmap& state() const { return shown_; }

    // The changed rectangle of state k (1..stored()), empty for a state equal
    // to the one before; for measuring what the history holds.
    QRect changedRect(int k) const { return deltas_.at(static_cast<std::size_t>(k - 1)).rect; }
    std::size_t bytesHeld() const;

private:
    struct Delta {
        QRect rect;         // where state k differs from state k - 1
        gfx::Bitmap before; // state k - 1 inside rect
        gfx::Bitmap after;  // state k inside rect
        // A state of another size or depth than the one before is kept whole.
        bool whole = false;
    };
    void apply(const Delta& delta, bool forward);

    gfx::Bitmap shown_; // the state numbered count_, a copy of its own
    std::vector<Delta> deltas_;
    int count_ = 0;
};

// The smallest rectangle holding every pixel in which two pictures of equal
// size and depth differ (all bytes of a pixel count); empty when they are equal.
QRect differingRect(const QImage& a, const QImage& b);
