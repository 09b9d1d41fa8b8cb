// Times screen copies of a Wayland session as the platform takes them, laid
// onto the layout, and prints the milliseconds of each: through the
// compositor's screencopy protocol, through KWin's own screenshot interface
// or through the desktop portal.
// Usage: bildfang-copy-timer screencopy|kwin|portal [COPIES [PNG]]
//   PNG   where the last copy is written, to look at
#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/LayoutPicture.h"
#include "platform/wayland/PortalScreenshot.h"
#include "platform/wayland/Screencopy.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

enum class Road { Screencopy, KWin, Portal };

platform::LayoutPicture copyOnce(Road road) {
    const QRect layout = QGuiApplication::primaryScreen()->virtualGeometry();
    if (road == Road::Portal)
        return platform::layOut(platform::portalScreenshot(), layout);
    if (road == Road::KWin) {
        std::optional<QImage> picture = platform::kwinScreenshot();
        if (!picture)
            throw std::runtime_error("kwin: no picture from KWin's screenshot interface");
        return platform::layOut(*picture, layout);
    }
    platform::ScreencopyResult copy = platform::screencopyOutputs();
    if (copy.status != platform::ScreencopyResult::Status::Taken)
        throw std::runtime_error("screencopy: " + copy.failure.toStdString());
    return platform::layOutOutputs(std::move(copy.outputs), layout);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const char* const road = argc > 1 ? argv[1] : "";
    if (std::strcmp(road, "screencopy") != 0 && std::strcmp(road, "kwin") != 0 &&
        std::strcmp(road, "portal") != 0) {
        std::fprintf(stderr, "usage: %s screencopy|kwin|portal [COPIES [PNG]]\n", argv[0]);
        return 2;
    }
    const Road chosen = std::strcmp(road, "portal") == 0 ? Road::Portal
                        : std::strcmp(road, "kwin") == 0 ? Road::KWin
                                                         : Road::Screencopy;
    const int copies = argc > 2 ? std::atoi(argv[2]) : 10;
    for (int i = 0; i < copies; ++i) {
        QElapsedTimer timer;
        timer.start();
        try {
            const platform::LayoutPicture picture = copyOnce(chosen);
            std::printf("%.1f %dx%d\n", timer.nsecsElapsed() / 1e6, picture.bitmap.width(),
                        picture.bitmap.height());
            if (i == copies - 1 && argc > 3)
                picture.bitmap.image().save(QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
