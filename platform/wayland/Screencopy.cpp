/*
 * Copies every output of the compositor into pictures of our own, over a private Wayland
 * connection. screencopyOutputs binds the globals, asks for each output's place and frame, has
 * makeBuffer provide memory, lets the compositor copy into it and wraps the result in a QImage.
 * The listeners only note what arrives in Output and Connection, while dispatchUntil runs them on
 * the calling thread until a condition on those fields holds; one clock bounds all the waits
 * together. startEarlyScreencopy does the same work on another thread, and takeEarlyScreencopy
 * hands its result out once.
 */
#include "platform/wayland/Screencopy.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

// Our own connection, not Qt's: a protocol error ends the connection it
// happens on, and on Qt's that would end the program, where here it only
// sends us to the portal. Nor do we share Qt's event queue and the thread
// that reads it. The cost is one more connection, a millisecond.

namespace platform {

namespace {

// The pixels a frame is copied into: shared memory of ours, mapped until the
// picture made over it lets go of it.
struct Mapping {
    // mmap reports failure with this value, not with null, so it also stands for "nothing mapped
    // yet".
    void* address = MAP_FAILED;
    size_t size = 0;
};

// Takes a void pointer because QImage calls it as its cleanup function; ~Output calls it too. It
// frees the Mapping itself, so only one of the two may own it at a time.
void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    if (mapping->address != MAP_FAILED)
        ::munmap(mapping->address, mapping->size);
    delete mapping;
}

// What the events have told about one screen and its frame. The listeners keep a raw pointer to
// it, so it must not move: Connection holds it by unique_ptr, and its vector can grow freely.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    QPoint logicalPos;
    QSize logicalSize;

    zwlr_screencopy_frame_v1* frame = nullptr;
    bool shmOffered = false;
    // As the compositor's buffer event gave them; without meaning until shmOffered is set.
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool bufferKnown = false; // every buffer event of the frame has come
    bool yInverted = false;
    // Either this or failed ends the wait for the copy.
    bool ready = false;
    bool failed = false;
    wl_buffer* buffer = nullptr;
    // Ours until the finished picture takes it over; null from then on.
    Mapping* pixels = nullptr;

    // Runs on early returns too. Members stay null until made, so a half-built output is cleared
    // up the same way.
    ~Output() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            unmap(pixels);
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
        if (xdg)
            zxdg_output_v1_destroy(xdg);
        if (output)
            wl_output_destroy(output);
    }
};

struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    std::uint32_t screencopyVersion = 0;
    std::vector<std::unique_ptr<Output>> outputs;

    // The outputs go first and the display last: destroying a proxy still uses the display, which
    // wl_display_disconnect frees.
    ~Connection() {
        outputs.clear();
        if (screencopy)
            zwlr_screencopy_manager_v1_destroy(screencopy);
        if (xdgOutputs)
            zxdg_output_manager_v1_destroy(xdgOutputs);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

// --- listeners -------------------------------------------------------------

void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}
// The empty handlers have to exist: libwayland aborts the program when an event arrives whose
// listener entry is null.
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void*, wl_output*, std::int32_t) {}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

// Position and size are in the layout's logical units, not pixels: a 3840×2160 screen at scale 2
// has a logical size of 1920×1080.
void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    static_cast<Output*>(data)->logicalPos = QPoint(x, y);
}
void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    static_cast<Output*>(data)->logicalSize = QSize(width, height);
}
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName,
                                                    xdgDescription};

void frameBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                 std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto* o = static_cast<Output*>(data);
    o->shmOffered = true;
    o->format = format;
    o->width = width;
    o->height = height;
    o->stride = stride;
    // Before version 3 this one event is all the compositor says.
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3)
        o->bufferKnown = true;
}
void frameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    // Set when the rows come bottom to top; upright is given it at the end.
    static_cast<Output*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void frameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) {
    static_cast<Output*>(data)->ready = true;
}
void frameFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Output*>(data)->failed = true;
}
void frameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
// Offers of graphics memory are passed over, since only shared memory is read here.
void frameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
// Comes from version 3 on, after the last offer; for older versions frameBuffer sets the field
// itself.
void frameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Output*>(data)->bufferKnown = true;
}
const zwlr_screencopy_frame_v1_listener kFrameListener = {
    frameBuffer, frameFlags, frameReady, frameFailed, frameDamage, frameDmabuf, frameBufferDone};

// Called for each global the compositor announces. Of the managers and shared memory the first is
// kept, of the outputs all.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_shm_interface) && !c->shm) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is(wl_output_interface)) {
        auto o = std::make_unique<Output>();
        o->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        c->outputs.push_back(std::move(o));
    } else if (is(zxdg_output_manager_v1_interface) && !c->xdgOutputs) {
        c->xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    } else if (is(zwlr_screencopy_manager_v1_interface) && !c->screencopy) {
        // Binding a higher version than offered is a protocol error, so the lower of the two is
        // taken: an offer of 1 binds 1, an offer of 4 binds 3. Frames inherit this version, which
        // frameBuffer asks for.
        c->screencopyVersion = std::min<std::uint32_t>(version, 3);
        c->screencopy = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, c->screencopyVersion));
    }
}
// An output that vanishes is not taken off the list; its frame then fails or the deadline ends the
// wait.
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemove};

void syncDone(void* data, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(data) = true;
}
const wl_callback_listener kSyncListener = {syncDone};

// --- waiting ---------------------------------------------------------------

enum class Wait { Done, TimedOut, Broken };

// Reads and handles the compositor's events until `done` holds, the
// connection breaks or the deadline passes.
Wait dispatchUntil(wl_display* display, const QElapsedTimer& clock, int timeoutMs,
                   const std::function<bool()>& done) {
    const int fd = wl_display_get_fd(display);
    while (!done()) {
        if (wl_display_get_error(display))
            return Wait::Broken;
        // Preparing to read fails while events are still queued, so these are handled first. Once
        // it succeeds, each way out must either read or cancel, or another reader of this display
        // would wait for us.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return Wait::Broken;
        // The events just handled may have been the awaited ones; polling now could wait for data
        // that never comes.
        if (done()) {
            wl_display_cancel_read(display);
            break;
        }
        short events = POLLIN;
        // Requests lie in a local buffer until flushed, and the compositor cannot answer what it
        // has not received. EAGAIN means the socket is full: poll then also waits for room, and
        // the next round flushes again.
        if (wl_display_flush(display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display);
                return Wait::Broken;
            }
            events |= POLLOUT;
        }
        // Counted from the clock's start, not from this call: with a limit of 1000 ms and 300 ms
        // spent in earlier waits, 700 ms are left.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            wl_display_cancel_read(display);
            return Wait::TimedOut;
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        // A signal's interruption is no failure; the loop goes round and the deadline is checked
        // again.
        if (n < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return Wait::Broken;
        }
        if (n > 0 && (p.revents & POLLIN)) {
            // Reading only queues the events and ends the prepared read. The listeners run in
            // wl_display_dispatch_pending below.
            if (wl_display_read_events(display) < 0)
                return Wait::Broken;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            return Wait::Broken;
    }
    return Wait::Done;
}

// A buffer for `o`'s frame, in shared memory of the size and layout the
// compositor asked for; false when the memory could not be had.
bool makeBuffer(wl_shm* shm, Output& o) {
    // Widened before multiplying: a stride of 7680 and 1080 rows make 8294400 bytes. The caller
    // has made sure that the product fits a signed 32-bit number, on which the casts below rely.
    const size_t size = size_t(o.stride) * o.height;
    const int fd = ::memfd_create("bildfang-screencopy", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    // The new file is empty; it must reach its full size first, since touching mapped pages beyond
    // a file's end raises SIGBUS.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return false;
    }
    // Given to the output before mapping, so that ~Output frees it when mmap fails; unmap then
    // sees MAP_FAILED and skips munmap.
    o.pixels = new Mapping;
    o.pixels->size = size;
    // Populated now, in one go: page by page, the faults on our side, once
    // the compositor has written, cost more than the copy itself.
    o.pixels->address =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (o.pixels->address == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    o.buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(o.width),
                                         static_cast<std::int32_t>(o.height),
                                         static_cast<std::int32_t>(o.stride), o.format);
    // The buffer keeps what it needs of the pool; the compositor has its own
    // descriptor once the request is sent.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return true;
}

using Status = ScreencopyResult::Status;

ScreencopyResult failure(Status status, const QString& why) {
    ScreencopyResult r;
    r.status = status;
    r.failure = why;
    return r;
}

// For waits that did not end in Done. `what` describes a timeout only; a broken connection reports
// its own error instead.
ScreencopyResult endOfWait(Wait w, const Connection& c, const QString& what) {
    if (w == Wait::TimedOut)
        return failure(Status::TimedOut, what);
    return failure(Status::Failed, QStringLiteral("the connection to the compositor broke (%1)")
                                       .arg(QString::fromLocal8Bit(
                                           std::strerror(wl_display_get_error(c.display)))));
}

} // namespace

ScreencopyResult screencopyOutputs(int timeoutMs) {
    // Started once and passed to each wait, so timeoutMs bounds them as a whole.
    QElapsedTimer clock;
    clock.start();
    // Without a name we would guess one ("wayland-0"), perhaps another
    // compositor's. Connecting by name also leaves an inherited
    // WAYLAND_SOCKET alone, which is Qt's to take.
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return failure(Status::NotOffered, QStringLiteral("WAYLAND_DISPLAY is not set"));
    Connection c;
    c.display = wl_display_connect(name.constData());
    if (!c.display)
        return failure(Status::NotOffered, QStringLiteral("no connection to the compositor"));
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);

    // The compositor answers a sync after the requests sent before it, so once this is done their
    // direct answers have been handled. The callback is destroyed before returning, also after a
    // timeout, because its listener points at the local `done`.
    const auto synced = [&] {
        bool done = false;
        wl_callback* callback = wl_display_sync(c.display);
        wl_callback_add_listener(callback, &kSyncListener, &done);
        const Wait w = dispatchUntil(c.display, clock, timeoutMs, [&] { return done; });
        wl_callback_destroy(callback);
        return w;
    };
    // The first round trip brings the list of globals; before it the fields tested below would
    // still be null.
    if (const Wait w = synced(); w != Wait::Done)
        return endOfWait(w, c, QStringLiteral("the compositor did not answer"));
    if (!c.screencopy)
        return failure(Status::NotOffered, QStringLiteral("the compositor offers no screencopy"));
    if (!c.shm || !c.xdgOutputs || c.outputs.empty())
        return failure(Status::NotOffered,
                       QStringLiteral("the compositor offers no shared memory, output places "
                                      "or outputs"));

    // Every output at once: the compositor copies them all at its next frames.
    for (auto& o : c.outputs) {
        o->xdg = zxdg_output_manager_v1_get_xdg_output(c.xdgOutputs, o->output);
        zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
        // The zero leaves the mouse pointer out of the picture.
        o->frame = zwlr_screencopy_manager_v1_capture_output(c.screencopy, 0, o->output);
        zwlr_screencopy_frame_v1_add_listener(o->frame, &kFrameListener, o.get());
    }
    // Would also hold for an empty list, which has been turned away above.
    const auto all = [&](const std::function<bool(const Output&)>& test) {
        return std::all_of(c.outputs.begin(), c.outputs.end(),
                           [&](const auto& o) { return test(*o); });
    };
    Wait w = dispatchUntil(c.display, clock, timeoutMs, [&] {
        // A refused frame may never name a buffer; without the test for failed it would hold the
        // wait until the deadline.
        return all([](const Output& o) { return o.bufferKnown || o.failed; });
    });
    // The outputs' places came before the frames' buffers were answered
    // (requests are answered in order); one more sync makes sure of it.
    if (w == Wait::Done)
        w = synced();
    if (w != Wait::Done)
        return endOfWait(w, c, QStringLiteral("no frame within %1 ms").arg(timeoutMs));

    // One output that cannot be used fails the whole copy, so a result marked Taken has no screen
    // missing.
    for (auto& o : c.outputs) {
        if (o->failed)
            return failure(Status::Failed, QStringLiteral("the compositor refused a frame"));
        if (!o->shmOffered || !imageFormatForShm(o->format))
            return failure(
                Status::Failed,
                QStringLiteral("no shared-memory format we read (0x%1)").arg(o->format, 0, 16));
        // Still empty when no size event has come, as a default QSize is.
        if (o->logicalSize.isEmpty())
            return failure(Status::Failed,
                           QStringLiteral("an output without a place in the layout"));
        // The rows the picture will read must lie within the memory we map.
        const quint64 rowBytes =
            quint64(o->width) *
            QImage::toPixelFormat(*imageFormatForShm(o->format)).bitsPerPixel() / 8;
        // A 1920 pixel wide row at 32 bits needs 7680 bytes, so a smaller stride is refused. The
        // upper bound is there because the pool's size is sent as a signed 32-bit number.
        // makeBuffer stands last so that it runs only on sizes that passed.
        if (o->width == 0 || o->height == 0 || o->stride < rowBytes ||
            quint64(o->stride) * o->height > quint64(INT32_MAX) || !makeBuffer(c.shm, *o))
            return failure(
                Status::Failed,
                QStringLiteral("no shared memory for a %1×%2 frame").arg(o->width).arg(o->height));
        // From here the compositor may write into the memory; its contents count only once ready
        // has come.
        zwlr_screencopy_frame_v1_copy(o->frame, o->buffer);
    }
    w = dispatchUntil(c.display, clock, timeoutMs,
                      [&] { return all([](const Output& o) { return o.ready || o.failed; }); });
    if (w != Wait::Done)
        return endOfWait(w, c, QStringLiteral("no frame within %1 ms").arg(timeoutMs));

    ScreencopyResult result;
    result.status = Status::Taken;
    for (auto& o : c.outputs) {
        if (o->failed)
            return failure(Status::Failed, QStringLiteral("the compositor could not copy a frame"));
        // The picture takes the mapping over and lets go of it when it goes.
        Mapping* pixels = std::exchange(o->pixels, nullptr);
        // Built over the mapped memory without copying it. As the output's pointer is null by now,
        // ~Output leaves the mapping alone and it is not unmapped twice.
        QImage frame(static_cast<uchar*>(pixels->address), static_cast<int>(o->width),
                     static_cast<int>(o->height), static_cast<qsizetype>(o->stride),
                     *imageFormatForShm(o->format), unmap, pixels);
        // The rectangle is in logical units, the picture in the frame's pixels, so on a scaled
        // screen their sizes differ.
        result.outputs.push_back(
            {upright(opaqueRgb32(std::move(frame)), o->transform, o->yInverted),
             QRect(o->logicalPos, o->logicalSize)});
    }
    return result;
}

namespace {

// The one place for an early copy, made at first use. A future from std::async waits for its
// thread when destroyed, so a copy nobody collected is still finished before the program ends.
std::future<ScreencopyResult>& earlyCopy() {
    static std::future<ScreencopyResult> copy;
    return copy;
}

} // namespace

void startEarlyScreencopy(int timeoutMs) {
    // A second start does nothing while a copy is running or not yet collected. The slot has no
    // lock, so starting and taking belong on the same thread.
    if (!earlyCopy().valid())
        earlyCopy() = std::async(std::launch::async, screencopyOutputs, timeoutMs);
}

std::optional<ScreencopyResult> takeEarlyScreencopy() {
    if (!earlyCopy().valid())
        return std::nullopt;
    // Waits if the copy is still under way and rethrows what its thread threw. It also empties the
    // future: a second take gives nullopt, and a new copy may be started.
    return earlyCopy().get();
}

} // namespace platform
