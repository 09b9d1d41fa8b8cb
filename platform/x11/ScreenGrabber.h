#pragma once
// Copies a rectangle of the X root window into a 32-bit bitmap: MIT-SHM when
// the server offers it, XGetImage otherwise.
//
// With MIT-SHM the rectangle comes in strips through one small shared segment
// of a few slots: while the server reads the next strips into the others, the
// last one is copied out of its slot. A segment as large as the desktop
// would cost more than the copy: the server and this program each fault in
// every one of its thousands of fresh pages, and that is most of the time of
// a first copy. The small segment is made once and stays warm.
#include "gfx/Bitmap.h"

#include <QImage>
#include <QRect>

typedef struct _XDisplay Display;
struct _XImage;

namespace platform {

class ScreenGrabber {
public:
    enum class Method { Auto, Shm, GetImage };

    explicit ScreenGrabber(Display* display);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The X connection has gone (the application ended before us).
    void forgetDisplay();
    // rect is in device pixels of the root window; it is clipped to the root.
    gfx::Bitmap grab(const QRect& rect, Method method = Method::Auto);
    // Makes the shared segment and the picture a grab of `rect` is copied
    // into, and touches both, so that the grab which follows (the cut, right
    // after the compositor has taken the overlay away) faults in no fresh
    // memory.
    void prepare(const QRect& rect);

    // Bytes in each slot of the shared segment: a strip is as many whole
    // rows as fit. Small enough that the whole segment is faulted in within
    // a few milliseconds, large enough that a full-HD desktop takes a few
    // dozen strips.
    static constexpr std::size_t kStripBytes = std::size_t{256} << 10;
    static constexpr int kSlots = 4;

private:
    bool grabShm(const QRect& rect, gfx::Bitmap& out);
    bool grabGetImage(const QRect& rect, gfx::Bitmap& out);
    bool ensureSegment();
    void releaseShm();
    // The picture a grab of `size` fills: the prepared one when it fits.
    QImage destination(const QSize& size);

    Display* display_;
    bool shmAvailable_ = false;
    struct Segment;
    Segment* shm_ = nullptr;
    QImage prepared_; // the next grab's picture, handed over by it
};

// Copies the rows of an XImage into `dest` from row `destY` on, fast when the
// layout is already BGRX. `dest` is RGB32 and wide enough.
void copyXImageRows(const _XImage& image, QImage& dest, int destY);
// Copies a whole XImage into a 32-bit bitmap: into `into` when it has the
// image's size, else into fresh memory.
void copyXImage(const _XImage& image, gfx::Bitmap& out, QImage into = {});
// Desktop-sized memory for a screen copy, in large pages where they can be had.
QImage freshScreenImage(int width, int height);

} // namespace platform
