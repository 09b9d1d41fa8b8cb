// Saving a screenshot-like picture as PNG, JPEG and BMP at full HD and 4K,
// with the file size, and Pillow saving the same picture in the same run for
// comparison. Both sides write to the same folder and flush the file to the
// disk before the clock stops. Run:
//   build/release/bench/bench_picture_convert --benchmark_counters_tabular=true
#include "save/PictureConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>

namespace {

// Times saving one drawn picture per width with the program's own save functions and, for PNG and
// JPEG, with Pillow in a Python process. The save functions run inside the benchmark loop, while
// Python does all its runs beforehand and the loop only reports the seconds it printed. Both paths
// share the cached picture and one temporary folder, and both attach the size and MPix/s counters.
// This constant sets the loop count and Python's run count alike, so each measured time is
// reported once.
constexpr int iterations = 8;

// Window chrome and flat panels, lines of anti-aliased text, a few coloured
// buttons, and a photo-like region of smooth shades with grain: what a
// screen copy usually holds.
gfx::Bitmap screenshot(int width, int height) {
    // The photo loop below addresses rows as QRgb, which needs four bytes per pixel.
    gfx::Bitmap bitmap(width, height, gfx::PixelDepth::Bits32);
    QImage& img = bitmap.image();
    QPainter p(&img);
    // Coordinates are laid out for a width of 1920 and scaled: at 3840, s is 2 and the 40-pixel
    // top bar becomes 80.
    const double s = width / 1920.0;
    p.fillRect(img.rect(), QColor(240, 240, 240));
    p.fillRect(0, 0, width, int(40 * s), QColor(32, 48, 72));
    p.fillRect(0, int(40 * s), int(260 * s), height, QColor(225, 228, 232));
    const QRect page(int(280 * s), int(60 * s), int(900 * s), height - int(80 * s));
    p.fillRect(page, Qt::white);

    QFont font("Liberation Sans");
    font.setPixelSize(int(15 * s));
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(30, 30, 30));
    const QString words = "Bildfang schneidet ein Rechteck aus dem Bildschirm, zeigt es an und "
                          "speichert es als PNG, JPEG oder BMP; 0123456789 ÄÖÜ äöü ß ";
    p.setClipRect(page.adjusted(int(20 * s), 0, -int(20 * s), 0));
    // Each line starts one character further into the sentence, going back to the start after 40,
    // so neighbouring lines differ.
    for (int y = int(90 * s), line = 0; y < height - int(40 * s); y += int(22 * s), ++line)
        p.drawText(int(300 * s), y, words.mid(line % 40) + words);
    // The side entries lie left of the clip rectangle and would not appear with it on.
    p.setClipping(false);
    for (int y = int(80 * s), line = 0; y < height; y += int(30 * s), ++line)
        p.drawText(int(20 * s), y, QStringLiteral("Eintrag %1").arg(line));
    // Three columns by two rows: i = 4 is column 1, row 1, so at s = 1 it starts at (1330, 130).
    for (int i = 0; i < 6; ++i)
        p.fillRect(int((1220 + 110 * (i % 3)) * s), int((80 + 50 * (i / 3)) * s), int(96 * s),
                   int(36 * s), QColor::fromHsv(i * 60, 160, 210));
    p.end();

    // The row writes below are not clipped, so the picture must be at least 1020 * s high; 16:9
    // gives 1080 * s.
    const QRect photo(int(1220 * s), int(200 * s), int(660 * s), int(820 * s));
    std::uint32_t grain = 7;
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            // Unsigned overflow wraps, and the fixed seed repeats the same grain in every run. The
            // top four bits give 0 to 15, so n is -8 to 7: the first step yields 1025555898, whose
            // top bits are 3, so n is -5.
            grain = grain * 1664525u + 1013904223u;
            const int n = int(grain >> 28) - 8;
            const double u = double(x - photo.left()) / photo.width();
            const double v = double(y - photo.top()) / photo.height();
            const double sky = 0.5 + 0.5 * std::sin(6 * u + 3 * v) * std::cos(4 * v);
            // qRgb keeps only the low eight bits, so a value outside 0 to 255 would wrap to a
            // wrong shade. With these factors red stays within 52 to 246; the clamp matters once
            // they change.
            row[x] = qRgb(std::clamp(int(60 + 150 * v + 30 * sky) + n, 0, 255),
                          std::clamp(int(90 + 100 * sky) + n, 0, 255),
                          std::clamp(int(200 - 120 * v + 20 * u) + n, 0, 255));
        }
    }
    return bitmap;
}

// Draws on the first request for a width, before the caller's timed loop. The reference stays
// valid because a map does not move its entries when others are added.
const gfx::Bitmap& picture(int width) {
    static std::map<int, gfx::Bitmap> cache;
    auto it = cache.find(width);
    if (it == cache.end())
        it = cache.emplace(width, screenshot(width, width * 9 / 16)).first;
    return it->second;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A plain value, not divided by time or iterations, and shown in steps of 1024.
benchmark::Counter fileSize(double bytes) {
    return benchmark::Counter(bytes, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void saveWithBildfang(benchmark::State& state, void (*save)(const gfx::Bitmap&, const QString&),
                      const char* extension) {
    const gfx::Bitmap& image = picture(int(state.range(0)));
    const QString path = folder().filePath(QStringLiteral("bildfang.") + extension);
    for (auto _ : state)
        save(image, path);
    state.counters["size"] = fileSize(double(QFileInfo(path).size()));
    // The library multiplies by the iterations and divides by the elapsed time: 2.07 MPix saved 8
    // times in 0.8 s gives about 20.7.
    state.counters["MPix/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Png(benchmark::State& state) { saveWithBildfang(state, SaveAsPng, "png"); }
void BM_Jpg(benchmark::State& state) { saveWithBildfang(state, SaveAsJpg, "jpg"); }
void BM_Bmp(benchmark::State& state) { saveWithBildfang(state, SaveAsBmp, "bmp"); }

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
    const gfx::Bitmap& image = picture(int(state.range(0)));
    const QString raw = folder().filePath("picture.rgb");
    QFile file(raw);
    file.open(QIODevice::WriteOnly);
    const QImage rgb = image.image().convertToFormat(QImage::Format_RGB888);
    // Written row by row because QImage pads rows to four bytes, while Pillow expects them packed:
    // a width of 1922 has 5766 bytes of pixels in a 5768-byte row.
    for (int y = 0; y < rgb.height(); ++y)
        file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * rgb.width());
    // Buffered pixels must be in the file before Python opens it.
    file.close();

    QProcess python;
    python.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {"-c", pillowScript, raw, QString::number(image.width()),
                  QString::number(image.height()), folder().filePath("pillow.out"), format,
                  QString::number(iterations)});
    // Waits without a limit, since the default of 30 seconds could cut off slow saves.
    python.waitForFinished(-1);
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray times = result["times"].toArray();
    // A failed start or script leaves no valid JSON, which parses to an empty array and ends here.
    if (times.size() != iterations) {
        state.SkipWithError(("Pillow did not run: " + python.readAllStandardError()).constData());
        return;
    }
    int i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++ % iterations].toDouble());
    state.counters["size"] = fileSize(result["size"].toDouble());
    state.counters["MPix/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PillowPng(benchmark::State& state) { saveWithPillow(state, "PNG"); }
void BM_PillowJpg(benchmark::State& state) { saveWithPillow(state, "JPEG"); }

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1920)->Arg(3840)->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

} // namespace

// Real time counts the wait for the disk, which CPU time would leave out.
BENCHMARK(BM_Png)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_PillowPng)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_Jpg)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_PillowJpg)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_Bmp)->Apply(sizes)->UseRealTime();
