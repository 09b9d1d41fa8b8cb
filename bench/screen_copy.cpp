// Copy of the whole screen, MIT-SHM against XGetImage. Needs a real X server:
//   bench/run-screen-copy   (starts Xvfb at 1920x1080 and at 3840x2160)
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"

#include <benchmark/benchmark.h>

namespace {

void copyScreen(benchmark::State& state, platform::ScreenGrabber::Method method) {
    auto* x11 = dynamic_cast<platform::X11Platform*>(&platform::current());
    if (!x11 || !x11->grabber()) {
        state.SkipWithError("needs BILDFANG_BENCH_X11=1 and an X display");
        return;
    }
    const QRect desk = x11->virtualDesktopDevice();
    for (auto _ : state) {
        gfx::Bitmap copy = x11->grabber()->grab(desk, method);
        benchmark::DoNotOptimize(copy.image().constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(desk.width()).arg(desk.height()).toStdString());
    state.SetBytesProcessed(state.iterations() * desk.width() * desk.height() * 4);
}

} // namespace

BENCHMARK_CAPTURE(copyScreen, shm, platform::ScreenGrabber::Method::Shm)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyScreen, getimage, platform::ScreenGrabber::Method::GetImage)
    ->Unit(benchmark::kMillisecond);
