// Starts Bildfang, drags over its overlay with the XTest extension as a user
// would, and prints the milliseconds from the button's release to the map of
// the viewer, then ends the program.
// Usage: bildfang-release-timer PROGRAM [ARGS...]
//        bildfang-release-timer --compositor   waits (at most 10 s) until a
//                                              compositing manager runs
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool hasTitle(Display* display, Window window, const char* name) {
    char* title = nullptr;
    const bool match = XFetchName(display, window, &title) && title && !std::strcmp(title, name);
    if (title)
        XFree(title);
    return match;
}

// Waits for a map or unmap of a window that `wanted` accepts; false after 20 s.
template <typename Wanted> bool awaitEvent(Display* display, int type, Wanted wanted) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const Window window = type == MapNotify ? event.xmap.window : event.xunmap.window;
            if (event.type == type && wanted(window))
                return true;
        }
        usleep(200);
    }
    return false;
}

void movePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    if (!std::strcmp(argv[1], "--compositor")) {
        const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (XGetSelectionOwner(display, selection) == None && Clock::now() < end)
            usleep(2000);
        return XGetSelectionOwner(display, selection) == None ? 1 : 0;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    auto size = [&](Window w, int* wOut, int* hOut) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, w, &a))
            return false;
        *wOut = a.width;
        *hOut = a.height;
        return true;
    };
    auto isMain = [&](Window w) {
        int ww = 0, hh = 0;
        return size(w, &ww, &hh) && ww == 249 && hh == 98 && hasTitle(display, w, "Bildfang");
    };
    double ms = -1;
    // Up: the main window above the overlay is the last window shown at the start.
    if (awaitEvent(display, MapNotify, isMain)) {
        const int x0 = width / 5, y0 = height / 5;
        movePointer(display, x0, y0);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        // The press has been handled once the main window goes.
        awaitEvent(display, UnmapNotify, [&](Window w) { return w != 0; });
        movePointer(display, width / 2, height / 2);
        movePointer(display, width / 2 + 10, height / 2 + 10);
        usleep(100000); // the moves are handled; what follows is the release alone
        const auto released = Clock::now();
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        const bool viewer = awaitEvent(display, MapNotify, [&](Window w) {
            int ww = 0, hh = 0;
            return size(w, &ww, &hh) && !(ww == 249 && hh == 98) &&
                   !(ww == width && hh == height) && ww > 1 && hasTitle(display, w, "Bildfang");
        });
        if (viewer)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - released).count();
    }
    std::printf("%.1f\n", ms);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return ms < 0 ? 1 : 0;
}
