#pragma once
// Copies a rectangle of the X root window into a 32-bit bitmap: MIT-SHM when
// the server offers it (one shared segment, kept for the next grab of the same
// size), XGetImage otherwise.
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

    bool shmAvailable() const { return shmAvailable_; }
    // The X connection has gone (the application ended before us).
    void forgetDisplay();
    // rect is in device pixels of the root window; it is clipped to the root.
    gfx::Bitmap grab(const QRect& rect, Method method = Method::Auto);
    // Makes the shared segment for a grab of `rect` and the picture it is
    // copied into, and touches both: the grab that follows faults in no fresh
    // memory. The first touch of a desktop-sized segment costs far more than
    // the copy itself.
    void prepare(const QRect& rect);
    // Asks the server to read `rect` into the shared segment and returns
    // without waiting; the next grab of the same rectangle takes that read.
    // The server carries out what is sent on this connection afterwards (a
    // window mapped) only once the read is done, so the picture cannot hold
    // it, and the program works on while the server reads.
    void startGrab(const QRect& rect);

private:
    bool grabShm(const QRect& rect, gfx::Bitmap& out);
    // The read startGrab asked for, when it was of `rect`: true once it is in
    // `out`, false when there was none or it failed.
    bool takeStartedGrab(const QRect& rect, gfx::Bitmap& out);
    bool grabGetImage(const QRect& rect, gfx::Bitmap& out);
    bool ensureShmImage(int width, int height);
    // Maps the whole segment into this process in one go, once.
    void populateShm();
    void releaseShm();

    Display* display_;
    bool shmAvailable_ = false;
    struct ShmState;
    ShmState* shm_ = nullptr;
    QImage prepared_; // the next grab's picture, handed over by it
    struct StartedGrab;
    StartedGrab* started_ = nullptr;
};

// Copies an XImage into a 32-bit bitmap, fast when the layout is already BGRX;
// into `into` when it has the image's size, else into fresh memory.
void copyXImage(const _XImage& image, gfx::Bitmap& out, QImage into = {});
// Desktop-sized memory for a screen copy, in large pages where they can be had.
QImage freshScreenImage(int width, int height);

} // namespace platform
