// Building the upload's request body for a saved screenshot (two fields and
// the PNG file, read from the page cache), and cutting the link out of a
// reply. Run:
//   build/release/bench/bench_upload --benchmark_counters_tabular=true
#include "save/Upload.h"
#include "save/ImageWriter.h"
#include "save/MultipartBody.h"
#include "support/Screenshot.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>

namespace {

// Created on first use and kept for the whole run; its destructor removes the folder with the
// pictures in it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Encodes one picture per width, 1920x1080 for 1920, and hands out the same file afterwards, since
// the library may call a benchmark several times. The reference stays valid because later
// insertions do not move a std::map's elements.
const QString& pngOf(int width) {
    static std::map<int, QString> files;
    auto it = files.find(width);
    if (it == files.end()) {
        const QString path = folder().filePath(QStringLiteral("Snippet%1.png").arg(width));
        writePng(screenshot(width, width * 9 / 16), path);
        it = files.emplace(width, path).first;
    }
    return it->second;
}

void BM_UploadBody(benchmark::State& state) {
    // Fetched before the loop, so drawing and encoding the picture are not timed.
    const QString& file = pngOf(static_cast<int>(state.range(0)));
    const QString key = QStringLiteral("ABCD1234") + QString(32, QLatin1Char('f'));
    qint64 size = 0;
    for (auto _ : state) {
        // A new body each time, so every iteration includes adding the file again.
        MultipartBody body;
        body.appendField(QStringLiteral("key"), key);
        body.appendField(QStringLiteral("format"), QStringLiteral("json"));
        body.appendFile(QStringLiteral("fileupload"), file, QStringLiteral("image/png"));
        body.finish();
        size = body.size();
        benchmark::DoNotOptimize(body.bytes().constData());
    }
    state.counters["body"] = benchmark::Counter(double(size), benchmark::Counter::kDefaults,
                                                benchmark::Counter::kIs1024);
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ExtractLink(benchmark::State& state) {
    // The slashes are escaped as \/ inside the JSON text, so the extraction is timed on a link in
    // that form.
    const QString reply = QStringLiteral(
        R"({"status":true,"links":{"image_link":"https:\/\/imagizer.imageshack.com\/img924\/1234\/AbCdEf.png",)"
        R"("image_html":"<a href=\"https:\/\/imageshack.com\/i\/AbCdEf\">","thumb_link":"x"}})");
    for (auto _ : state)
        benchmark::DoNotOptimize(upload::extractImageLink(reply, QStringLiteral("png")));
}

} // namespace

// Rates are based on wall time, so time spent waiting for the file counts too.
BENCHMARK(BM_UploadBody)->Arg(1920)->Arg(3840)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractLink);
