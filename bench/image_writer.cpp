// Saving a screenshot-like picture as PNG, JPEG and BMP at full HD and 4K,
// with the file size, and Pillow saving the same picture in the same run for
// comparison. Both sides write to the same folder and flush the file to the
// disk before the clock stops. Run:
//   build/release/bench/bench_image_writer --benchmark_counters_tabular=true
#include "save/ImageWriter.h"
#include "support/Pillow.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QFile>

#include <cmath>
#include <cstdint>
#include <map>
#include <unistd.h>

namespace {

constexpr int iterations = 8;

// The second argument of a benchmark: which picture.
enum Picture { Generated = 0, Desktop = 1 };

// The generated screenshot-like picture, or the desktop with real windows,
// whose rows differ more in kind (what the per-row filter choice is for).
const gfx::Bitmap& picture(int width, int kind = Generated) {
    static std::map<std::pair<int, int>, gfx::Bitmap> cache;
    const std::pair<int, int> key{width, kind};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache
                 .emplace(key, kind == Desktop ? desktopScreenshot(width, width * 9 / 16)
                                               : screenshot(width, width * 9 / 16))
                 .first;
    return it->second;
}

int pictureOf(const benchmark::State& state) {
    return state.range(1);
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

benchmark::Counter fileSize(double bytes) {
    return benchmark::Counter(bytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void saveWithBildfang(benchmark::State& state, void (*save)(const gfx::Bitmap&, const QString&),
                      const char* extension) {
    const gfx::Bitmap& image = picture(int(state.range(0)), pictureOf(state));
    const QString path = folder().filePath(QStringLiteral("bildfang.") + extension);
    for (auto _ : state)
        save(image, path);
    state.counters["size"] = fileSize(double(QFileInfo(path).size()));
    state.counters["MPix/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The file written on every core must still be one that pngcheck passes.
void BM_Png(benchmark::State& state) {
    saveWithBildfang(state, writePng, "png");
    QProcess check;
    check.start("pngcheck", {"-vv", folder().filePath("bildfang.png")});
    check.waitForFinished(-1);
    const QByteArray out = check.readAllStandardOutput();
    if (check.exitCode() != 0 || !out.contains("No errors detected"))
        state.SkipWithError(("pngcheck -vv fails: " + out.right(300)).constData());
    else
        state.SetLabel("pngcheck -vv: no errors");
}
void BM_Jpg(benchmark::State& state) {
    saveWithBildfang(state, writeJpeg, "jpg");
}
void BM_Bmp(benchmark::State& state) {
    saveWithBildfang(state, writeBmp, "bmp");
}

// Pillow gets the same pixels as raw RGB, saves them `iterations` times and
// reports each time; the benchmark replays those times.
const char* pillowScript = R"(
import json, os, sys, time
from PIL import Image
raw, width, height, path, fmt, runs = sys.argv[1:7]
with open(raw, "rb") as f:
    image = Image.frombytes("RGB", (int(width), int(height)), f.read())
options = {"PNG": {"compress_level": 7}, "JPEG": {"quality": 90}}[fmt]
times = []
for _ in range(int(runs)):
    start = time.perf_counter()
    with open(path, "wb") as f:
        image.save(f, format=fmt, **options)
        f.flush()
        os.fsync(f.fileno())
    times.append(time.perf_counter() - start)
print(json.dumps({"times": times, "size": os.path.getsize(path)}))
)";

void saveWithPillow(benchmark::State& state, const char* format) {
    const gfx::Bitmap& image = picture(int(state.range(0)), pictureOf(state));
    const QString raw = folder().filePath("picture.rgb");
    writeRawRgb(image, raw);
    QByteArray error;
    const QJsonObject result =
        runPython(pillowScript,
                  {raw, QString::number(image.width()), QString::number(image.height()),
                   folder().filePath("pillow.out"), format, QString::number(iterations)},
                  error);
    const QJsonArray times = result["times"].toArray();
    if (times.size() != iterations) {
        state.SkipWithError(("Pillow did not run: " + error).constData());
        return;
    }
    int i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++ % iterations].toDouble());
    state.counters["size"] = fileSize(result["size"].toDouble());
    state.counters["MPix/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// libpng at its default settings (zlib level 6, a filter chosen per row), as
// Qt's PNG writer drives it.
void BM_LibpngPng(benchmark::State& state) {
    const QImage image = picture(int(state.range(0)), pictureOf(state))
                             .image()
                             .convertToFormat(QImage::Format_RGB888);
    const QString path = folder().filePath(QStringLiteral("libpng.png"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.flush() ||
            ::fsync(file.handle()) != 0) {
            state.SkipWithError("libpng did not write");
            return;
        }
    }
    state.counters["size"] = fileSize(double(QFileInfo(path).size()));
}

void BM_PillowPng(benchmark::State& state) {
    saveWithPillow(state, "PNG");
}
void BM_PillowJpg(benchmark::State& state) {
    saveWithPillow(state, "JPEG");
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "desktop"})
        ->Args({1920, Generated})
        ->Args({3840, Generated})
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

// PNG also on the desktop with real windows.
void pngSizes(benchmark::internal::Benchmark* b) {
    sizes(b);
    b->Args({1920, Desktop})->Args({3840, Desktop});
}

} // namespace

BENCHMARK(BM_Png)->Apply(pngSizes)->UseRealTime();
BENCHMARK(BM_PillowPng)->Apply(pngSizes)->UseManualTime();
BENCHMARK(BM_LibpngPng)->Apply(pngSizes)->UseRealTime();
BENCHMARK(BM_Jpg)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_PillowJpg)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_Bmp)->Apply(sizes)->UseRealTime();
