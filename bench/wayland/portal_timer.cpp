// Times screen copies through the desktop portal, as the Wayland platform
// takes them, and prints the milliseconds of each.
// Usage: bildfang-portal-timer [COPIES]
#include "platform/wayland/PortalScreenshot.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 10;
    for (int i = 0; i < copies; ++i) {
        QElapsedTimer timer;
        timer.start();
        try {
            const QImage picture = platform::portalScreenshot();
            std::printf("%.1f %dx%d\n", timer.nsecsElapsed() / 1e6, picture.width(),
                        picture.height());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
