/*
 * Plays the desktop for tests: geometry and the screen picture are computed from what a test has
 * set, while shell, clipboard and window calls are recorded and answered according to the failure
 * switches. Calls are recorded even when they are told to fail, except clipboard writes, which
 * throw first.
 */
#include "tests/support/fake/FakePlatform.h"

#include "base/Errors.h"

#include <QTimer>

#include <cmath>

namespace platform {

FakePlatform::FakePlatform() {
    setScreens({QRect(0, 0, 1920, 1080)});
}

void FakePlatform::setScreens(const QVector<QRect>& screens) {
    screens_ = screens;
    // Starts at (0, 0) because this rectangle is in the primary screen's own coordinates. It also
    // drops an earlier reserved strip, so call setAvailableGeometry after setScreens.
    available_ = QRect(QPoint(0, 0), screens.front().size());
}

QRect FakePlatform::virtualDesktop() const {
    QRect all;
    for (const QRect& screen : screens_)
        all |= screen;
    return all;
}

QRect FakePlatform::availableDesktop() const {
    // Moves the strip into desktop coordinates: with the primary at (1920, 0), an available (0, 0,
    // 1920, 1040) becomes (1920, 0, 1920, 1040). The other screens count whole.
    QRect all = available_.translated(screens_.front().topLeft());
    for (int i = 1; i < screens_.size(); ++i)
        all |= screens_[i];
    return all;
}

bool FakePlatform::waitForComposedScreen(const QRect& keepClear) {
    composedWaits << keepClear;
    return screenCatchesUp;
}

QPoint FakePlatform::pointerDevicePixel(const QPointF& logical, unsigned long) const {
    // Exact positions come in from tests; the floor finds their pixel.
    constexpr double kTolerance = 1e-6;
    // The tolerance keeps a product that should be 29 but comes out as 28.9999999999 from landing
    // on pixel 28.
    return {static_cast<int>(std::floor(logical.x() * ratio_ + kTolerance)),
            static_cast<int>(std::floor(logical.y() * ratio_ + kTolerance))};
}

gfx::ColorValue FakePlatform::patternAt(int x, int y) {
    // The blue part tells repeated tiles apart: (44, 10) gives rgb(44, 10, 0) and (300, 10) gives
    // rgb(44, 10, 1).
    return gfx::rgb(x % 256, y % 256, (x / 256 + y / 256) % 256);
}

gfx::Bitmap FakePlatform::grabScreen() {
    ++grabs;
    // Runs before the picture is chosen, so the callback can still set the one returned.
    if (onGrab)
        onGrab();
    if (!screenImage_.isEmpty())
        return screenImage_;
    const QRect desk = virtualDesktop();
    const int w = static_cast<int>(std::lround(desk.width() * ratio_));
    const int h = static_cast<int>(std::lround(desk.height() * ratio_));
    gfx::Bitmap image(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.image().scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = gfx::toQColor(patternAt(x, y)).rgb();
    }
    return image;
}

bool FakePlatform::openUrl(const QString& url) {
    openedUrls << url;
    return !openFails;
}

bool FakePlatform::openFolder(const QString& path, std::function<void()> refused) {
    openedFolders << path;
    // The refusal arrives from the event loop after this call has returned, so its result can be
    // true and the folder still be refused later.
    if (openRefusedLater && refused)
        QTimer::singleShot(0, std::move(refused));
    return !openFails;
}

bool FakePlatform::deleteForGood(const QString& path) {
    deletedPaths << path;
    return removePath(path);
}

void FakePlatform::setClipboardImage(const QImage& image) {
    if (clipboardFails)
        throw bildfang::Error("Die Zwischenablage kann nicht geöffnet werden.");
    ++clipboardWrites;
    clipboardImage_ = image;
}

void FakePlatform::setClipboardText(const QString& text) {
    if (clipboardFails)
        throw bildfang::Error("Die Zwischenablage kann nicht geöffnet werden.");
    ++clipboardWrites;
    clipboardText_ = text;
}

bool FakePlatform::startProgram(const QString& program) {
    startedPrograms << program;
    return !startFails && programInstalled(program);
}

std::optional<WindowId> FakePlatform::findWindowByClass(const QString& className) {
    for (const auto& [name, id] : windows)
        if (name.compare(className, Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

bool FakePlatform::activateWindow(WindowId window) {
    activated << window;
    return !activateFails;
}

bool FakePlatform::sendPaste() {
    ++pastes;
    return true;
}

FakePlatform& installFake() {
    auto fake = std::make_unique<FakePlatform>();
    // Taken before the move, which leaves `fake` empty.
    FakePlatform& ref = *fake;
    install(std::move(fake));
    return ref;
}

} // namespace platform
