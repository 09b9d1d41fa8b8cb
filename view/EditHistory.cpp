/*
 * Holds one full picture, the state shown, and turns it into a neighbouring state by pasting
 * stored pixels over it. Recording compares the new picture with the shown one, cuts the differing
 * rectangle out of both and stores the pair. deltas_[k - 1] leads from state k - 1 to state k and
 * fits only these two, so steps go one at a time and count_ must move together with shown_.
 */
#include "view/EditHistory.h"

#include <cstring>
#include <stdexcept>

namespace {

// The colour table counts too: equal bytes under different tables are different colours, which a
// comparison of bytes would miss.
bool sameShape(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() && a.depth() == b.depth() &&
           a.image().format() == b.image().format() &&
           a.image().colorTable() == b.image().colorTable();
}

// Writes `patch` over `target` at `at`, byte for byte, the fourth byte too.
void paste(QImage& target, const QImage& patch, QPoint at) {
    const int bytes = patch.depth() / 8;
    // Lines are padded to four bytes, and copying a patch's padding would overwrite target pixels
    // to its right: 3 pixels of 3 bytes fill 9 of 12.
    const std::size_t span =
        static_cast<std::size_t>(patch.width()) * static_cast<std::size_t>(bytes);
    for (int y = 0; y < patch.height(); ++y)
        std::memcpy(target.scanLine(at.y() + y) + at.x() * bytes, patch.constScanLine(y), span);
}

} // namespace

QRect differingRect(const QImage& a, const QImage& b) {
    const int bytes = a.depth() / 8;
    const std::size_t rowBytes =
        static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(bytes);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return {};
    int left = a.width();
    int right = -1;
    // Example, 10 columns wide: a row differing at 4 and 6 gives left 4, right 6. If the next
    // differs at 2 and 5, the first loop tries 0 to 3 and finds 2, the second tries 9 to 7 and
    // finds nothing: columns 2 to 6.
    for (int y = top; y <= bottom; ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        // Only the columns outside the span found so far can widen it.
        for (int x = 0; x < left; ++x)
            if (std::memcmp(rowA + x * bytes, rowB + x * bytes, static_cast<std::size_t>(bytes)) !=
                0) {
                left = x;
                break;
            }
        for (int x = a.width() - 1; x > right; --x)
            if (std::memcmp(rowA + x * bytes, rowB + x * bytes, static_cast<std::size_t>(bytes)) !=
                0) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void EditHistory::reset(const gfx::Bitmap& origin) {
    shown_ = origin;
    deltas_.clear();
    count_ = 0;
}

bool EditHistory::record(const gfx::Bitmap& picture) {
    if (count_ == kLimit)
        return false;
    // With five states stored and the third shown, states 4 and 5 go and the new one becomes 4.
    deltas_.resize(static_cast<std::size_t>(count_));
    Delta delta;
    if (!sameShape(shown_, picture) || shown_.isEmpty()) {
        delta.whole = true;
        delta.before = shown_;
        delta.after = picture;
        delta.rect = QRect(0, 0, picture.width(), picture.height());
    } else {
        delta.rect = differingRect(shown_.image(), picture.image());
        // An equal picture still becomes a state, one without pixels.
        if (!delta.rect.isEmpty()) {
            delta.before = shown_.copy(delta.rect);
            delta.after = picture.copy(delta.rect);
        }
    }
    deltas_.push_back(std::move(delta));
    ++count_;
    // A copy of its own, so later drawing on `picture` cannot reach the state.
    if (deltas_.back().whole)
        shown_ = picture;
    else
        apply(deltas_.back(), true);
    return true;
}

const gfx::Bitmap& EditHistory::stepBack() {
    if (!canStepBack())
        throw std::logic_error("no earlier state to step back to");
    // The delta is picked before count_ changes: from state 3 back to 2 it is deltas_[2].
    apply(deltas_[static_cast<std::size_t>(count_ - 1)], false);
    --count_;
    return shown_;
}

const gfx::Bitmap& EditHistory::stepForward() {
    if (!canStepForward())
        throw std::logic_error("no later state to step forward to");
    apply(deltas_[static_cast<std::size_t>(count_)], true);
    ++count_;
    return shown_;
}

void EditHistory::apply(const Delta& delta, bool forward) {
    const gfx::Bitmap& source = forward ? delta.after : delta.before;
    if (delta.whole) {
        shown_ = source;
        return;
    }
    if (delta.rect.isEmpty())
        return;
    // Where a picture handed out still shares these pixels, scanLine() in paste() first gives
    // shown_ its own.
    paste(shown_.image(), source.image(), delta.rect.topLeft());
}

std::size_t EditHistory::bytesHeld() const {
    std::size_t total = static_cast<std::size_t>(shown_.image().sizeInBytes());
    for (const Delta& d : deltas_)
        total += static_cast<std::size_t>(d.before.image().sizeInBytes() +
                                          d.after.image().sizeInBytes());
    return total;
}
