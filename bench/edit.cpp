// One tone preview step and one history step on full-HD and 4K pictures.
//   cmake --build --preset release --target bench_edit && build/release/bench/bench_edit
#include "gfx/Canvas.h"
#include "view/EditHistory.h"
#include "view/ToneTable.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

gfx::Bitmap screenshotLike(int w, int h) {
    gfx::Bitmap b(w, h);
    std::mt19937 random(1);
    QImage& image = b.image();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x / 7) % 256, (y / 5) % 256, static_cast<int>(random() % 256));
    }
    return b;
}

QSize sizeFor(std::int64_t index) { return index == 0 ? QSize(1920, 1080) : QSize(3840, 2160); }

std::string labelFor(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// What one slider move costs: copy, table, every colour byte of every pixel.
void toneStep(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    const auto mode = static_cast<tone::Mode>(state.range(1));
    const gfx::Bitmap picture = screenshotLike(size.width(), size.height());
    std::int32_t p = 150;
    for (auto _ : state) {
        p = p == 250 ? 150 : p + 1; // a fresh table every step
        gfx::Bitmap preview = tone::adjusted(picture, mode, p);
        benchmark::DoNotOptimize(preview.image().constBits());
    }
    static const char* modes[] = {"brightness", "intensity", "gamma"};
    state.SetLabel(labelFor(size) + " " + modes[state.range(1)]);
}
BENCHMARK(toneStep)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void gammaTableOnly(benchmark::State& state) {
    std::int32_t p = 0;
    for (auto _ : state) {
        p = (p + 1) % 1001;
        benchmark::DoNotOptimize(tone::gammaTable(p));
    }
}
BENCHMARK(gammaTableOnly)->Unit(benchmark::kMicrosecond);

// A history of 50 strokes, each a 300 x 200 outline with a 3-pixel pen.
EditHistory fullHistory(const gfx::Bitmap& origin) {
    EditHistory history;
    history.reset(origin);
    gfx::Bitmap picture = origin;
    for (int k = 0; k < EditHistory::kLimit; ++k) {
        gfx::Canvas canvas(picture);
        canvas.pen = {gfx::clRed, 3};
        canvas.brush.style = gfx::BrushStyle::Clear;
        const int x = 20 + 25 * k, y = 20 + 15 * k;
        canvas.Rectangle(x, y, x + 300, y + 200);
        history.record(picture);
    }
    return history;
}

// One step back or forward, alternating at the newest state.
void historyStep(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    EditHistory history = fullHistory(screenshotLike(size.width(), size.height()));
    for (auto _ : state) {
        const gfx::Bitmap& shown = history.canStepForward() ? history.stepForward() : history.stepBack();
        benchmark::DoNotOptimize(shown.image().constBits());
    }
    state.counters["held MiB"] = static_cast<double>(history.bytesHeld()) / (1 << 20);
    state.SetLabel(labelFor(size));
}
BENCHMARK(historyStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Recording a stroke, then stepping back over it: finding the changed
// rectangle takes one pass over the picture.
void historyRecord(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    const gfx::Bitmap origin = screenshotLike(size.width(), size.height());
    gfx::Bitmap stroked = origin;
    gfx::Canvas canvas(stroked);
    canvas.pen = {gfx::clRed, 3};
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.Rectangle(400, 300, 700, 500);
    EditHistory history;
    history.reset(origin);
    for (auto _ : state) {
        history.record(stroked);
        history.stepBack();
    }
    state.SetLabel(labelFor(size));
}
BENCHMARK(historyRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the full copy of the picture that a state would otherwise be.
void fullCopy(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    const gfx::Bitmap origin = screenshotLike(size.width(), size.height());
    for (auto _ : state) {
        gfx::Bitmap copy = origin.copy(QRect(QPoint(0, 0), size));
        benchmark::DoNotOptimize(copy.image().constBits());
    }
    state.SetLabel(labelFor(size));
}
BENCHMARK(fullCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
