#include "platform/x11/ScreenGrabber.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {

namespace {

// X reports a failed XShmAttach asynchronously; this catches it during the sync.
bool g_xError = false;
int recordError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        g_xError = false;
        previous_ = XSetErrorHandler(recordError);
    }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    bool failed() {
        XSync(display_, False);
        return g_xError;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

} // namespace

struct ScreenGrabber::ShmState {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
    std::size_t bytes = 0;
    bool populated = false;
};

struct ScreenGrabber::StartedGrab {
    QRect rect;
    xcb_shm_get_image_cookie_t cookie{};
};

ScreenGrabber::ScreenGrabber(Display* display) : display_(display) {
    shmAvailable_ = display_ && XShmQueryExtension(display_);
}

ScreenGrabber::~ScreenGrabber() {
    // A reply nobody takes is dropped with the request.
    if (started_ && display_)
        xcb_discard_reply(XGetXCBConnection(display_), started_->cookie.sequence);
    delete started_;
    releaseShm();
}

void ScreenGrabber::forgetDisplay() { display_ = nullptr; }

void ScreenGrabber::populateShm() {
    if (!shm_ || shm_->populated)
        return;
    shm_->populated = true;
#ifdef MADV_POPULATE_WRITE
    // Every page at once: touched one by one, as the copy out of it reads
    // them, each costs a fault, and a desktop has thousands.
    madvise(shm_->info.shmaddr, shm_->bytes, MADV_POPULATE_WRITE);
#endif
}

void ScreenGrabber::startGrab(const QRect& wanted) {
    if (!display_ || !shmAvailable_ || started_)
        return;
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    const QRect rect = wanted.intersected(QRect(0, 0, root.width, root.height));
    if (rect.isEmpty() || !ensureShmImage(rect.width(), rect.height()))
        return;
    // Xlib and xcb share the connection, so the order of requests holds across both.
    xcb_connection_t* connection = XGetXCBConnection(display_);
    started_ = new StartedGrab{
        rect, xcb_shm_get_image(connection, static_cast<xcb_drawable_t>(DefaultRootWindow(display_)),
                                static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                                static_cast<uint16_t>(rect.width()),
                                static_cast<uint16_t>(rect.height()), ~0u,
                                XCB_IMAGE_FORMAT_Z_PIXMAP,
                                static_cast<xcb_shm_seg_t>(shm_->info.shmseg), 0)};
    xcb_flush(connection);
    // While the server reads: the pages are the same whoever makes them.
    populateShm();
}

bool ScreenGrabber::takeStartedGrab(const QRect& rect, gfx::Bitmap& out) {
    if (!started_)
        return false;
    std::unique_ptr<StartedGrab> started(std::exchange(started_, nullptr));
    xcb_connection_t* connection = XGetXCBConnection(display_);
    if (started->rect != rect) {
        xcb_discard_reply(connection, started->cookie.sequence);
        return false;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply =
        xcb_shm_get_image_reply(connection, started->cookie, &error);
    const bool read = reply && !error && shm_ && shm_->width == rect.width() &&
                      shm_->height == rect.height();
    std::free(reply);
    std::free(error);
    if (read)
        copyXImage(*shm_->image, out, std::exchange(prepared_, QImage()));
    return read;
}

void ScreenGrabber::releaseShm() {
    if (!shm_)
        return;
    if (shm_->image) {
        // After the connection has closed, the server has already let go of the segment.
        if (display_) {
            XShmDetach(display_, &shm_->info);
            XSync(display_, False);
        }
        XDestroyImage(shm_->image);
        shmdt(shm_->info.shmaddr);
    }
    delete shm_;
    shm_ = nullptr;
}

bool ScreenGrabber::ensureShmImage(int width, int height) {
    if (shm_ && shm_->width == width && shm_->height == height)
        return true;
    releaseShm();
    const int screen = DefaultScreen(display_);
    auto state = std::make_unique<ShmState>();
    state->image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                   DefaultDepth(display_, screen), ZPixmap, nullptr,
                                   &state->info, width, height);
    if (!state->image)
        return false;
    const size_t bytes = static_cast<size_t>(state->image->bytes_per_line) * height;
    state->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (state->info.shmid < 0) {
        XDestroyImage(state->image);
        return false;
    }
    state->info.shmaddr = state->image->data =
        static_cast<char*>(shmat(state->info.shmid, nullptr, 0));
    // Marked for removal now, so the segment goes away with us even after a crash.
    shmctl(state->info.shmid, IPC_RMID, nullptr);
    if (state->info.shmaddr == reinterpret_cast<char*>(-1)) {
        state->image->data = nullptr;
        XDestroyImage(state->image);
        return false;
    }
    state->info.readOnly = False;
    ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &state->info) && !trap.failed();
    if (!attached) {
        XDestroyImage(state->image);
        shmdt(state->info.shmaddr);
        shmAvailable_ = false; // a remote server: no point trying again
        return false;
    }
    state->width = width;
    state->height = height;
    state->bytes = bytes;
    shm_ = state.release();
    return true;
}

bool ScreenGrabber::grabShm(const QRect& rect, gfx::Bitmap& out) {
    if (!shmAvailable_)
        return false;
    if (takeStartedGrab(rect, out))
        return true;
    // A part of the desktop is read into the segment made ready for all of
    // it: a fresh segment would cost more than the read.
    XImage* part = nullptr;
    if (shm_ && shm_->image && QSize(shm_->width, shm_->height) != rect.size()) {
        const int screen = DefaultScreen(display_);
        part = XShmCreateImage(display_, DefaultVisual(display_, screen),
                               DefaultDepth(display_, screen), ZPixmap, shm_->info.shmaddr,
                               &shm_->info, rect.width(), rect.height());
        if (part && static_cast<std::size_t>(part->bytes_per_line) * rect.height() > shm_->bytes) {
            part->data = nullptr;
            XDestroyImage(part);
            part = nullptr;
        }
    }
    if (!part && !ensureShmImage(rect.width(), rect.height()))
        return false;
    XImage* image = part ? part : shm_->image;
    populateShm();
    ErrorTrap trap(display_);
    const bool read =
        XShmGetImage(display_, DefaultRootWindow(display_), image, rect.x(), rect.y(), AllPlanes) &&
        !trap.failed();
    if (read)
        copyXImage(*image, out,
                   part ? QImage() : std::exchange(prepared_, QImage()));
    if (part) {
        part->data = nullptr; // the segment's memory, not the image's own
        XDestroyImage(part);
    }
    return read;
}

bool ScreenGrabber::grabGetImage(const QRect& rect, gfx::Bitmap& out) {
    ErrorTrap trap(display_);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), rect.x(), rect.y(),
                              rect.width(), rect.height(), AllPlanes, ZPixmap);
    if (!image || trap.failed()) {
        if (image)
            XDestroyImage(image);
        return false;
    }
    copyXImage(*image, out);
    XDestroyImage(image);
    return true;
}

gfx::Bitmap ScreenGrabber::grab(const QRect& wanted, Method method) {
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    const QRect rect = wanted.intersected(QRect(0, 0, root.width, root.height));
    gfx::Bitmap part;
    const bool ok = !rect.isEmpty() && ((method != Method::GetImage && grabShm(rect, part)) ||
                                        (method != Method::Shm && grabGetImage(rect, part)));
    if (ok && rect == wanted)
        return part;
    // Only the part inside the root could be read (or nothing); the rest is black.
    gfx::Bitmap out(std::max(wanted.width(), 0), std::max(wanted.height(), 0));
    out.image().fill(Qt::black);
    if (!ok)
        return out;
    const QPoint at = rect.topLeft() - wanted.topLeft();
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(out.image().scanLine(at.y() + y) + at.x() * 4, part.image().constScanLine(y),
                    static_cast<size_t>(part.width()) * 4);
    return out;
}

void ScreenGrabber::prepare(const QRect& wanted) {
    if (!display_)
        return;
    XWindowAttributes root{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
    const QRect rect = wanted.intersected(QRect(0, 0, root.width, root.height));
    if (rect.isEmpty())
        return;
    if (shmAvailable_ && ensureShmImage(rect.width(), rect.height())) {
        std::memset(shm_->image->data, 0,
                    static_cast<size_t>(shm_->image->bytes_per_line) * rect.height());
        shm_->populated = true;
    }
    if (prepared_.size() != rect.size()) {
        prepared_ = freshScreenImage(rect.width(), rect.height());
        prepared_.fill(0);
    }
}

// A desktop-sized copy is megabytes of fresh memory, and the kernel fills
// fresh memory a page at a time; in 2 MiB pages that is a few faults
// instead of thousands (the first copy is taken while the program starts).
QImage freshScreenImage(int width, int height) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t line = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = line * static_cast<std::size_t>(height);
    void* memory = nullptr;
    if (bytes >= kHugePage)
        memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory)
        return QImage(width, height, QImage::Format_RGB32);
    madvise(memory, (bytes + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
    return QImage(
        static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(line),
        QImage::Format_RGB32, [](void* p) { std::free(p); }, memory);
}

void copyXImage(const XImage& image, gfx::Bitmap& out, QImage into) {
    // Not filled first: every pixel is written below.
    QImage dest = into.size() == QSize(image.width, image.height) && into.format() == QImage::Format_RGB32
                      ? std::move(into)
                      : freshScreenImage(image.width, image.height);
    const bool bgrx = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 &&
                      image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
                      image.byte_order == LSBFirst;
    if (bgrx) {
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dest.scanLine(y));
            const auto* src = reinterpret_cast<const uint32_t*>(
                image.data + static_cast<size_t>(y) * image.bytes_per_line);
            // The fourth byte is undefined in X; RGB32 wants it set.
            for (int x = 0; x < image.width; ++x)
                row[x] = src[x] | 0xFF000000u;
        }
        out = gfx::Bitmap::fromImage(dest);
        return;
    }
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    };
    XImage& source = const_cast<XImage&>(image);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dest.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            const unsigned long p = XGetPixel(&source, x, y);
            row[x] = qRgb(channel(p, image.red_mask), channel(p, image.green_mask),
                          channel(p, image.blue_mask));
        }
    }
    out = gfx::Bitmap::fromImage(dest);
}

} // namespace platform
