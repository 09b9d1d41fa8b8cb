// Copy of the whole screen, MIT-SHM against XGetImage, and the first copy of
// a program (shared memory made, attached and faulted in on both sides).
// Needs a real X server:
//   bench/run-screen-copy   (starts Xvfb at 1920x1080 and at 3840x2160)
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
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

// A grabber of its own for each copy: its shared memory is new to this
// program and to the server, as at the start.
void firstCopy(benchmark::State& state) {
    auto* x11 = dynamic_cast<platform::X11Platform*>(&platform::current());
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->grabber() || !native) {
        state.SkipWithError("needs BILDFANG_BENCH_X11=1 and an X display");
        return;
    }
    const QRect desk = x11->virtualDesktopDevice();
    for (auto _ : state) {
        platform::ScreenGrabber grabber(native->display());
        gfx::Bitmap copy = grabber.grab(desk, platform::ScreenGrabber::Method::Shm);
        benchmark::DoNotOptimize(copy.image().constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(desk.width()).arg(desk.height()).toStdString());
}

} // namespace

BENCHMARK(firstCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyScreen, shm, platform::ScreenGrabber::Method::Shm)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyScreen, getimage, platform::ScreenGrabber::Method::GetImage)
    ->Unit(benchmark::kMillisecond);
