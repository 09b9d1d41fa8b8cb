// A minimal clipboard manager for the end-to-end tests, in plain Xlib: owns
// CLIPBOARD_MANAGER; asked for SAVE_TARGETS by a clipboard owner that ends,
// it copies the owner's image/png, answers, and then serves that picture as
// the clipboard's new owner. Prints "ready", then "saved BYTES" per handover.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

namespace {

// Filter for XIfEvent. It looks at the event type alone, which is enough while one conversion at a
// time is under way.
Bool isNotify(Display*, XEvent* event, XPointer) {
    return event->type == SelectionNotify;
}

// Reads the property and has the server delete it in the same call. The length is given in units
// of four bytes, so 0x4000000 allows 256 MiB. A missing property or a format other than 8 bits
// yields an empty result.
std::vector<unsigned char> takeProperty(Display* d, Window w, Atom property) {
    std::vector<unsigned char> bytes;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 0x4000000, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            bytes.assign(data, data + count);
        XFree(data);
    }
    return bytes;
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    // Never mapped; it exists to own the selections and to receive the picture as a property.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom png = XInternAtom(d, "image/png", False);
    const Atom incoming = XInternAtom(d, "BILDFANG_TEST_MANAGER", False);
    XSetSelectionOwner(d, manager, w, CurrentTime);
    // XSetSelectionOwner does not report whether it succeeded, so the owner is asked for.
    if (XGetSelectionOwner(d, manager) != w)
        return 1;
    std::puts("ready");
    // Output into a pipe is buffered, and a test waiting for the line would not see it without the
    // flush.
    std::fflush(stdout);

    std::vector<unsigned char> saved;
    bool owning = false;
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        // Another client has taken the clipboard, so requests for it are no longer answered with
        // the picture.
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            owning = false;
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        // Old clients may send no property; the convention is then to use the target's name.
        const Atom property = request.property != None ? request.property : request.target;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = d;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None means refusal and stands unless a branch below fills it in, so unknown targets get
        // an answer too.
        reply.property = None;
        if (request.selection == manager && request.target == saveTargets) {
            // Has to come before taking the clipboard over: afterwards the request would go to
            // this window instead of the owner that is ending.
            XConvertSelection(d, clipboard, png, incoming, w, CurrentTime);
            XEvent notify;
            // Waits for the owner's answer but leaves other events queued, so the main loop still
            // handles them.
            XIfEvent(d, &notify, isNotify, nullptr);
            if (notify.xselection.property != None)
                saved = takeProperty(d, w, incoming);
            reply.property = property;
            XSetSelectionOwner(d, clipboard, w, CurrentTime);
            owning = XGetSelectionOwner(d, clipboard) == w;
            std::printf("saved %zu\n", saved.size());
            std::fflush(stdout);
        } else if (request.selection == clipboard && owning) {
            if (request.target == targets) {
                const Atom offered[] = {targets, png};
                // Xlib expects 32-bit items as an array of long, which Atom matches; the 2 counts
                // atoms, not bytes.
                XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                reply.property = property;
            } else if (request.target == png) {
                XChangeProperty(d, request.requestor, property, png, 8, PropModeReplace,
                                saved.data(), static_cast<int>(saved.size()));
                reply.property = property;
            }
        }
        // Sent after the property is written, because the requestor reads it as soon as this event
        // arrives.
        XSendEvent(d, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
    }
}
