// The overlay's repaint per mouse move, and release to viewer, on the fake
// desktop at several sizes. The repaint must not grow with the desktop.
//   cmake --build --preset release --target bench_capture && build/release/bench/bench_capture
#include "app/AppWindows.h"
#include "capture/CaptureOverlay.h"
#include "capture/MaskSurface.h"
#include "controls/ImageView.h"
#include "settings/InstallSettings.h"
#include "tests/support/fake/FakePlatform.h"
#include "view/ViewerWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

const QVector<QRect> kOneFullHd = {QRect(0, 0, 1920, 1080)};
const QVector<QRect> kThree4K = {QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160),
                                 QRect(7680, 0, 3840, 2160)};
const QVector<QRect> kOne4K = {QRect(0, 0, 3840, 2160)};

const QVector<QRect>& screensFor(int index) {
    static const QVector<QRect>* all[] = {&kOneFullHd, &kOne4K, &kThree4K};
    return *all[index];
}

QRect desktopOf(const QVector<QRect>& screens) {
    QRect all;
    for (const QRect& s : screens)
        all |= s;
    return all;
}

// One mouse move during a drag: the selection grows by a pixel, the overlay repaints.
void overlayMove(benchmark::State& state) {
    const QRect desk = desktopOf(screensFor(state.range(0)));
    const bool translucent = state.range(1) != 0;
    MaskSurface surface(nullptr, translucent);
    surface.setGeometry(desk);
    if (!translucent) {
        QImage copy(desk.size(), QImage::Format_RGB32);
        copy.fill(Qt::darkCyan);
        surface.setScreenCopy(copy);
    }
    surface.show();
    surface.wipe();
    QApplication::processEvents();
    int grow = 0;
    for (auto _ : state) {
        grow = (grow + 1) % 400;
        surface.setSelection(QRect(400, 300, 600 + grow, 400 + grow), gfx::clRed);
        QApplication::processEvents(); // paints the dirty region and flushes it
    }
    state.SetLabel(QStringLiteral("%1x%2 %3")
                       .arg(desk.width())
                       .arg(desk.height())
                       .arg(translucent ? "compositor" : "no compositor")
                       .toStdString());
}

// From the release of the button to the viewer showing the picture (the
// fake's screen copy costs nothing; see the screen copy benchmark for that part).
void releaseToViewer(benchmark::State& state) {
    auto& fake = platform::installFake();
    fake.setScreens(screensFor(state.range(0)));
    const QRect desk = desktopOf(screensFor(state.range(0)));
    gfx::Bitmap screen(desk.width(), desk.height());
    screen.image().fill(Qt::darkGreen);
    fake.setScreenImage(screen);
    AppWindows windows{InstallSettings{}};
    CaptureOverlay* overlay = windows.captureOverlay();
    const QRect selection(100, 100, desk.width() / 2, desk.height() / 2);
    MouseArgs left;
    left.buttons = Qt::LeftButton;
    for (auto _ : state) {
        state.PauseTiming();
        windows.startCapture();
        left.screenPos = selection.topLeft();
        overlay->onPress(left);
        left.screenPos = selection.bottomRight() + QPoint(1, 1);
        overlay->onMove(left);
        QApplication::processEvents();
        state.ResumeTiming();
        overlay->onRelease({});
        QApplication::processEvents(); // the viewer paints its picture
    }
    state.SetLabel(QStringLiteral("%1x%2 desktop, %3x%4 snippet")
                       .arg(desk.width())
                       .arg(desk.height())
                       .arg(selection.width())
                       .arg(selection.height())
                       .toStdString());
}

} // namespace

BENCHMARK(overlayMove)->ArgsProduct({{0, 2}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(releaseToViewer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
