// One tone preview step and one history step on full-HD and 4K pictures;
// Pillow's Image.point on the same pixels in the same run for comparison.
//   cmake --build --preset release --target bench_edit && build/release/bench/bench_edit
// No benchmark sets counters, so every output format (CSV too) works.
#include "gfx/Canvas.h"
#include "support/Pillow.h"
#include "view/EditHistory.h"
#include "view/ToneTable.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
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

QSize sizeFor(std::int64_t index) {
    return index == 0 ? QSize(1920, 1080) : QSize(3840, 2160);
}

std::string labelFor(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

const char* const kModes[] = {"brightness", "intensity", "gamma"};

// What one slider move costs: table, every colour byte of every pixel, into
// the preview buffer the viewer keeps.
void toneStep(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    const auto mode = static_cast<tone::Mode>(state.range(1));
    const gfx::Bitmap picture = screenshotLike(size.width(), size.height());
    gfx::Bitmap preview;
    std::int32_t p = 150;
    for (auto _ : state) {
        p = p == 250 ? 150 : p + 1; // a fresh table every step
        tone::adjustInto(picture, mode, p, preview);
        benchmark::DoNotOptimize(preview.image().constBits());
    }
    state.SetLabel(labelFor(size) + " " + kModes[state.range(1)]);
}
BENCHMARK(toneStep)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Pillow maps the same pixels (as RGB) through the same table with
// Image.point; the CPU time of each call is replayed here.
const char* const pillowPoint = R"(
import json, sys, time
from PIL import Image
raw, width, height, table, runs = sys.argv[1:6]
with open(raw, "rb") as f:
    image = Image.frombytes("RGB", (int(width), int(height)), f.read())
lut = [int(v) for v in table.split(",")] * 3
times = []
for _ in range(int(runs)):
    start = time.process_time()
    out = image.point(lut)
    times.append(time.process_time() - start)
print(json.dumps({"times": times}))
)";

void pillowToneStep(benchmark::State& state) {
    constexpr int runs = 40;
    const QSize size = sizeFor(state.range(0));
    const auto mode = static_cast<tone::Mode>(state.range(1));
    const gfx::Bitmap picture = screenshotLike(size.width(), size.height());
    QTemporaryDir dir;
    const QString raw = dir.filePath("picture.rgb");
    writeRawRgb(picture, raw);
    QStringList table;
    for (const std::uint8_t v : tone::tableFor(mode, 200))
        table << QString::number(v);
    QByteArray error;
    const QJsonArray times =
        runPython(pillowPoint,
                  {raw, QString::number(size.width()), QString::number(size.height()),
                   table.join(','), QString::number(runs)},
                  error)["times"]
            .toArray();
    if (times.size() != runs) {
        state.SkipWithError(("Pillow did not run: " + error).constData());
        return;
    }
    int i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++ % runs].toDouble());
    state.SetLabel(labelFor(size) + " " + kModes[state.range(1)]);
}
BENCHMARK(pillowToneStep)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
        canvas.rectangle(x, y, x + 300, y + 200);
        history.record(picture);
    }
    return history;
}

// One step back or forward, alternating at the newest state.
void historyStep(benchmark::State& state) {
    const QSize size = sizeFor(state.range(0));
    EditHistory history = fullHistory(screenshotLike(size.width(), size.height()));
    for (auto _ : state) {
        const gfx::Bitmap& shown =
            history.canStepForward() ? history.stepForward() : history.stepBack();
        benchmark::DoNotOptimize(shown.image().constBits());
    }
    // In the label, not as a counter: a counter only some benchmarks set
    // makes the CSV output abort.
    state.SetLabel(labelFor(size) + " " +
                   std::to_string(std::lround(double(history.bytesHeld()) / (1 << 20))) +
                   " MiB held");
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
    canvas.rectangle(400, 300, 700, 500);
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
