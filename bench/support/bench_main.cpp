// Benchmarks run with Qt's offscreen platform and the fake desktop unless
// BILDFANG_BENCH_X11 is set, which keeps the real display and platform.
#include "tests/support/fake/FakePlatform.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const bool x11 = std::getenv("BILDFANG_BENCH_X11") != nullptr;
    if (!x11)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (x11)
        platform::install(platform::createNative());
    else
        platform::installFake();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
