#include "platform/x11/ScreenGrabber.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdint>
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

struct ScreenGrabber::Segment {
    XShmSegmentInfo info{};
};

ScreenGrabber::ScreenGrabber(Display* display) : display_(display) {
    shmAvailable_ = display_ && XShmQueryExtension(display_);
}

ScreenGrabber::~ScreenGrabber() {
    releaseShm();
}

void ScreenGrabber::forgetDisplay() {
    display_ = nullptr;
}

void ScreenGrabber::releaseShm() {
    if (!shm_)
        return;
    // After the connection has closed, the server has already let go of the segment.
    if (display_) {
        XShmDetach(display_, &shm_->info);
        XSync(display_, False);
    }
    shmdt(shm_->info.shmaddr);
    delete shm_;
    shm_ = nullptr;
}

bool ScreenGrabber::ensureSegment() {
    if (shm_)
        return true;
    constexpr std::size_t bytes = kSlots * kStripBytes;
    auto segment = std::make_unique<Segment>();
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0)
        return false;
    segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
    // Marked for removal now, so the segment goes away with us even after a crash.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (reinterpret_cast<std::intptr_t>(segment->info.shmaddr) == -1) // shmat failed
        return false;
#ifdef MADV_POPULATE_WRITE
    // All its pages in one call rather than a fault for each.
    madvise(segment->info.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
    segment->info.readOnly = False;
    ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &segment->info) && !trap.failed();
    if (!attached) {
        shmdt(segment->info.shmaddr);
        shmAvailable_ = false; // a remote server: no point trying again
        return false;
    }
    shm_ = segment.release();
    return true;
}

QImage ScreenGrabber::destination(const QSize& size) {
    QImage prepared = std::exchange(prepared_, QImage());
    return prepared.size() == size ? prepared : freshScreenImage(size.width(), size.height());
}

bool ScreenGrabber::grabShm(const QRect& rect, gfx::Bitmap& out) {
    if (!shmAvailable_ || !ensureSegment())
        return false;
    const int screen = DefaultScreen(display_);
    // The server's layout of `rows` rows of the rectangle in a slot of the segment.
    const auto strip = [&](int rows) {
        return XShmCreateImage(display_, DefaultVisual(display_, screen),
                               DefaultDepth(display_, screen), ZPixmap, shm_->info.shmaddr,
                               &shm_->info, rect.width(), rows);
    };
    const auto release = [](XImage* image) {
        if (image) {
            image->data = nullptr; // the segment's memory, not the image's own
            XDestroyImage(image);
        }
    };
    XImage* row = strip(1);
    if (!row)
        return false;
    const int rowsPerStrip =
        std::max(1, static_cast<int>(kStripBytes / static_cast<std::size_t>(row->bytes_per_line)));
    release(row);
    const int strips = (rect.height() + rowsPerStrip - 1) / rowsPerStrip;
    const auto rowsOf = [&](int k) {
        return std::min(rowsPerStrip, rect.height() - k * rowsPerStrip);
    };

    xcb_connection_t* connection = XGetXCBConnection(display_);
    const auto request = [&](int k) {
        return xcb_shm_get_image(
            connection, static_cast<xcb_drawable_t>(DefaultRootWindow(display_)),
            static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y() + k * rowsPerStrip),
            static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rowsOf(k)), ~0u,
            XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(shm_->info.shmseg),
            static_cast<uint32_t>((k % kSlots) * kStripBytes));
    };
    QImage dest = destination(rect.size());
    XImage* full = strip(rowsPerStrip);
    XImage* last = strip(rowsOf(strips - 1));
    bool read = full && last;
    // Every slot has a request out, so the server reads on while a reply
    // wakes this program and its strip is copied out.
    xcb_shm_get_image_cookie_t pending[kSlots]{};
    const int ahead = read ? std::min(kSlots, strips) : 0;
    for (int k = 0; k < ahead; ++k)
        pending[k] = request(k);
    int k = 0;
    for (; read && k < strips; ++k) {
        xcb_generic_error_t* error = nullptr;
        xcb_shm_get_image_reply_t* reply =
            xcb_shm_get_image_reply(connection, pending[k % kSlots], &error);
        read = reply && !error;
        std::free(reply);
        std::free(error);
        if (!read)
            break;
        XImage* part = k + 1 < strips ? full : last;
        part->data = shm_->info.shmaddr + (k % kSlots) * kStripBytes;
        copyXImageRows(*part, dest, k * rowsPerStrip);
        if (k + kSlots < strips)
            pending[k % kSlots] = request(k + kSlots);
    }
    // After a failed strip, the replies to those already asked for are not wanted.
    for (int later = k + 1; !read && later < std::min(k + kSlots, strips); ++later)
        xcb_discard_reply(connection, pending[later % kSlots].sequence);
    release(full);
    release(last);
    if (read)
        out = gfx::Bitmap::fromImage(dest);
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
    if (shmAvailable_)
        ensureSegment();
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

void copyXImageRows(const XImage& image, QImage& dest, int destY) {
    const bool bgrx = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 &&
                      image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
                      image.byte_order == LSBFirst;
    if (bgrx) {
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dest.scanLine(destY + y));
            const auto* src = reinterpret_cast<const uint32_t*>(
                image.data + static_cast<size_t>(y) * image.bytes_per_line);
            // The fourth byte is undefined in X; RGB32 wants it set.
            for (int x = 0; x < image.width; ++x)
                row[x] = src[x] | 0xFF000000u;
        }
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
        auto* row = reinterpret_cast<QRgb*>(dest.scanLine(destY + y));
        for (int x = 0; x < image.width; ++x) {
            const unsigned long p = XGetPixel(&source, x, y);
            row[x] = qRgb(channel(p, image.red_mask), channel(p, image.green_mask),
                          channel(p, image.blue_mask));
        }
    }
}

void copyXImage(const XImage& image, gfx::Bitmap& out, QImage into) {
    // Not filled first: every pixel is written.
    QImage dest =
        into.size() == QSize(image.width, image.height) && into.format() == QImage::Format_RGB32
            ? std::move(into)
            : freshScreenImage(image.width, image.height);
    copyXImageRows(image, dest, 0);
    out = gfx::Bitmap::fromImage(dest);
}

} // namespace platform
