/*
 * Copies the X11 root window into a bitmap on a worker thread. copyRoot() first rules out displays
 * it cannot read, then StripReader has the server write the pixels strip by strip into shared
 * memory and moves them into the image. The result waits in one static future, which starting
 * fills and taking empties, blocking until the copy is done. Both use that future without a lock,
 * so they must be called from the same thread.
 */
#include "platform/x11/EarlyScreenCopy.h"

#include "platform/x11/ScreenGrabber.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>

namespace platform {

namespace {

// xcb hands out replies from malloc, so they go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// True when the root's pixels come as 32-bit words, blue in the low byte.
bool rootIsBgrx(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || screen->root_depth != 24)
        return false;
    bool format = false;
    // Depth 24 can also come packed in three bytes a pixel. Four bytes with padding to 32 bits
    // mean that a line is exactly width * 4 bytes, which read() counts on.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!format)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                       v.data->blue_mask == 0xFF;
    return false;
}

bool compositingManagerOn(xcb_connection_t* c, int screenNumber) {
    // Each screen has a selection of its own, _NET_WM_CM_S0 for screen 0, which a compositing
    // manager owns while it runs.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false; // nobody ever asked for it
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    // A failed request counts as a running manager, so copyRoot() gives up instead of copying.
    return !owner || owner->owner != XCB_WINDOW_NONE;
}

// The strips of the root through one small segment, as ScreenGrabber reads them.
class StripReader {
public:
    // The connection is only borrowed and must outlive the reader, whose destructor still sends
    // the detach on it.
    explicit StripReader(xcb_connection_t* c) : c_(c) {}
    ~StripReader() {
        if (attached_)
            xcb_shm_detach(c_, segment_);
        if (memory_)
            shmdt(memory_);
    }

    bool attach() {
        const Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr));
        if (!version)
            return false;
        const int id = shmget(IPC_PRIVATE, kBytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        // Our mapping has to come before the removal: a segment marked for removal lives only
        // while somebody has it attached. Linux still lets the server attach it by its id
        // afterwards.
        void* memory = shmat(id, nullptr, 0);
        // Gone with us, even after a crash.
        shmctl(id, IPC_RMID, nullptr);
        if (reinterpret_cast<std::intptr_t>(memory) == -1) // shmat failed
            return false;
        memory_ = static_cast<unsigned char*>(memory);
#ifdef MADV_POPULATE_WRITE
        // Has the kernel supply all pages in one go instead of one fault at a time. The result is
        // ignored, since a refusal costs only time.
        madvise(memory_, kBytes, MADV_POPULATE_WRITE);
#endif
        segment_ = xcb_generate_id(c_);
        // Waits for the server's answer, because a server that cannot reach our memory, such as
        // one on another machine, refuses here.
        xcb_generic_error_t* error = xcb_request_check(
            c_, xcb_shm_attach_checked(c_, segment_, static_cast<uint32_t>(id), 0));
        attached_ = error == nullptr;
        std::free(error);
        return attached_;
    }

    // Keeps up to kSlots requests under way: strip k goes through slot k % kSlots, and a slot is
    // asked for again only after its rows are copied out. The rectangle must not be empty, and
    // `dest` needs 32-bit pixels and at least its size.
    bool read(xcb_window_t root, const QRect& rect, QImage& dest) {
        const std::size_t line = static_cast<std::size_t>(rect.width()) * 4;
        const int rowsPerStrip = std::max(1, static_cast<int>(ScreenGrabber::kStripBytes / line));
        // Rounded up for a shorter last strip: 1080 rows at 500 a strip make (1080 + 499) / 500 =
        // 3 strips, the last with 80 rows.
        const int strips = (rect.height() + rowsPerStrip - 1) / rowsPerStrip;
        const auto rowsOf = [&](int k) {
            return std::min(rowsPerStrip, rect.height() - k * rowsPerStrip);
        };
        const auto request = [&](int k) {
            return xcb_shm_get_image(
                c_, root, static_cast<int16_t>(rect.x()),
                static_cast<int16_t>(rect.y() + k * rowsPerStrip),
                static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rowsOf(k)), ~0u,
                XCB_IMAGE_FORMAT_Z_PIXMAP, segment_,
                static_cast<uint32_t>((k % kSlots) * ScreenGrabber::kStripBytes));
        };
        xcb_shm_get_image_cookie_t pending[kSlots]{};
        for (int k = 0; k < std::min(kSlots, strips); ++k)
            pending[k] = request(k);
        bool ok = true;
        int k = 0;
        for (; ok && k < strips; ++k) {
            xcb_generic_error_t* error = nullptr;
            // Blocks until the server has answered; only then are the strip's pixels in the slot.
            xcb_shm_get_image_reply_t* reply =
                xcb_shm_get_image_reply(c_, pending[k % kSlots], &error);
            ok = reply && !error;
            std::free(reply);
            std::free(error);
            // Leaves k on the failed strip, from which the clean-up below counts.
            if (!ok)
                break;
            const unsigned char* slot = memory_ + (k % kSlots) * ScreenGrabber::kStripBytes;
            for (int y = 0; y < rowsOf(k); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(dest.scanLine(k * rowsPerStrip + y));
                const auto* src = reinterpret_cast<const uint32_t*>(slot + y * line);
                // The fourth byte is undefined in X; RGB32 wants it set.
                for (int x = 0; x < rect.width(); ++x)
                    row[x] = src[x] | 0xFF000000u;
            }
            // The strip kSlots further on falls into the same slot: with 4 slots, strip 4 follows
            // strip 0 in slot 0.
            if (k + kSlots < strips)
                pending[k % kSlots] = request(k + kSlots);
        }
        // After a failure at k, up to kSlots - 1 later requests are still unanswered. Discarding
        // them keeps xcb from storing replies that nobody will fetch.
        for (int later = k + 1; !ok && later < std::min(k + kSlots, strips); ++later)
            xcb_discard_reply(c_, pending[later % kSlots].sequence);
        return ok;
    }

private:
    static constexpr int kSlots = ScreenGrabber::kSlots;
    static constexpr std::size_t kBytes = kSlots * ScreenGrabber::kStripBytes;
    xcb_connection_t* c_;
    unsigned char* memory_ = nullptr;
    xcb_shm_seg_t segment_ = 0;
    bool attached_ = false;
};

std::optional<EarlyScreenCopy> copyRoot() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that too must be disconnected, so the
    // guard stands before the check. Declared ahead of the reader, it is also destroyed after it.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(c,
                                                                                    xcb_disconnect);
    if (xcb_connection_has_error(c))
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    const xcb_screen_t* screen = screens.data;
    if (!rootIsBgrx(setup, screen) || compositingManagerOn(c, screenNumber))
        return std::nullopt;
    // The root's size now, which a change of the screens may have made other
    // than the setup's.
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, screen->root), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    const QRect root(0, 0, geometry->width, geometry->height);
    StripReader reader(c);
    if (!reader.attach())
        return std::nullopt;
    QImage dest = freshScreenImage(root.width(), root.height());
    if (dest.isNull() || !reader.read(screen->root, root, dest))
        return std::nullopt;
    return EarlyScreenCopy{root, gfx::Bitmap::fromImage(dest)};
}

// If nobody takes the copy, destroying the future at exit waits for the thread, as futures from
// std::async do.
std::future<std::optional<EarlyScreenCopy>>& earlyCopy() {
    static std::future<std::optional<EarlyScreenCopy>> copy;
    return copy;
}

} // namespace

// A copy begun and not yet taken is kept; once it has been taken, another call begins a new one.
void startEarlyX11Copy() {
    if (!earlyCopy().valid())
        earlyCopy() = std::async(std::launch::async, copyRoot);
}

std::optional<EarlyScreenCopy> takeEarlyX11Copy() {
    if (!earlyCopy().valid())
        return std::nullopt;
    try {
        // get() leaves the future invalid, which is how the next call finds none. It also rethrows
        // here what copyRoot() threw on its thread.
        return earlyCopy().get();
    } catch (const std::exception&) {
        return std::nullopt; // out of memory: the overlay tries its own copy
    }
}

} // namespace platform
