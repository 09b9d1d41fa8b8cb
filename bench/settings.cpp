// Loading the options at start and writing one key, on a settings file that
// holds every key the program writes.
#include "settings/IniFile.h"
#include "settings/OptionState.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures three uses of the settings file: loading all options, finding no file, and changing one
// key. Each benchmark works in its own temporary folder, which goes away when the function
// returns. The IniFile is built anew inside each loop, so its construction is part of every
// measured time.
constexpr char kFullFile[] = "[MainSettings]\r\ncbClipBoard=1\r\ncbTimeStamp=1\r\n"
                             "BorderColor=clSilver\r\nPenColor=$00563412\r\nPenSize=3\r\n"
                             "[SnippetSettings]\r\nfName=Arial\r\nfColor=clRed\r\nfSize=10\r\n"
                             "[PickHostSettings]\r\ncbShare=1\r\ncbBrowser=0\r\n"
                             "[ProxySettings]\r\ntfProxyUser=Coming soon ...\r\n"
                             "proxyServerField=Coming soon ...\r\ntfPort=Coming soon ...\r\n"
                             "tfPW=AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\r\n"
                             "[Pfade]\r\nPath=/home/u/Bilder/\r\nteilPfad=/home/u/Bilder/\r\n";

// The file is closed when f goes out of scope, so its content is complete before a benchmark reads
// it. The caller must keep dir alive as long as it uses the path.
QString makeFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("Settings.ini");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(kFullFile);
    return path;
}

void BM_LoadOptionsAtStart(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    for (auto _ : state) {
        const settings::IniFile ini(path);
        // Options are loaded only if the file is there, so without it this would time the check
        // alone.
        if (ini.exists())
            benchmark::DoNotOptimize(settings::loadOptions(ini, settings::OptionState()));
    }
}
BENCHMARK(BM_LoadOptionsAtStart)->Unit(benchmark::kMicrosecond);

void BM_LoadOptionsWithoutFile(benchmark::State& state) {
    QTemporaryDir dir;
    // Only the path is formed; nothing creates the file, so each pass takes the missing-file case.
    const QString path = dir.filePath("Settings.ini");
    for (auto _ : state) {
        const settings::IniFile ini(path);
        benchmark::DoNotOptimize(ini.exists());
    }
}
BENCHMARK(BM_LoadOptionsWithoutFile)->Unit(benchmark::kMicrosecond);

// Read, change, write a temporary file, flush it to the disk, rename.
void BM_WriteOneKey(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int n = 0;
    for (auto _ : state) {
        settings::IniFile ini(path);
        // The value alternates, true for n = 1 and false for n = 2, so no write repeats the one
        // before it.
        ini.writeBool("MainSettings", "cbTimeStamp", (++n & 1) != 0);
    }
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMicrosecond);

} // namespace
