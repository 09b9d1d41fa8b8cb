#include "platform/wayland/WaylandPlatform.h"

#include "base/Errors.h"
#include "platform/DesktopOpener.h"
#include "platform/posix/UserFolders.h"
#include "platform/wayland/ClipboardKeeper.h"
#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/PortalScreenshot.h"
#include "platform/wayland/Screencopy.h"
#include "platform/wayland/WaitNotice.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>

namespace platform {

namespace {

QString nativeFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(path));
}

double highestScale() {
    double scale = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        scale = std::max(scale, screen->devicePixelRatio());
    return scale;
}

// Pictures handed to other programs: the session's private runtime folder
// (only the user can read it, and it is emptied at logout), else the
// temporary folder.
QString handOverFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        QString folder = runtime + QStringLiteral("/bildfang");
        if (QDir().mkpath(folder)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return folder;
        }
    }
    return QDir::tempPath();
}

} // namespace

WaylandPlatform::WaylandPlatform() : notice_(std::make_unique<WaitNoticeWindow>()) {}

void WaylandPlatform::keepClipboardAfterQuit() {
    keepClipboardAtQuit();
}

bool WaylandPlatform::keepPictureOnClipboard(const QImage& image) {
    // A compositor takes a selection only from a program with the keyboard
    // focus, which one without a window never has: the keeper, a program
    // of its own, offers the picture from the start.
    QMimeData data;
    data.setImageData(image);
    const KeptContent content = contentToKeep(&data);
    return !content.type.isEmpty() && startClipboardKeeper(content);
}

bool WaylandPlatform::keepTextOnClipboard(const QString& text) {
    return startClipboardKeeper({QStringLiteral("text/plain;charset=utf-8"), text.toUtf8()});
}

QPoint WaylandPlatform::pointerDevicePixel(const QPointF& logical, unsigned long) const {
    const double ratio = devicePixelRatio();
    return {static_cast<int>(std::floor(logical.x() * ratio)),
            static_cast<int>(std::floor(logical.y() * ratio))};
}

WaylandPlatform::~WaylandPlatform() = default;

double WaylandPlatform::devicePixelRatio() const {
    return copyScale_ > 0 ? copyScale_ : highestScale();
}

gfx::Bitmap WaylandPlatform::grabScreen() {
    try {
        LayoutPicture laid = copyScreen();
        copyScale_ = laid.scale;
        return std::move(laid.bitmap);
    } catch (const std::exception& e) {
        // Also for the session's log: the box may be closed unread.
        qWarning("Bildfang: %s", e.what());
        throw;
    }
}

LayoutPicture WaylandPlatform::copyScreen() {
    if (screencopyOffered_) {
        std::optional<ScreencopyResult> early = takeEarlyScreencopy();
        ScreencopyResult copy = early ? std::move(*early) : screencopyOutputs(kScreencopyTimeoutMs);
        switch (copy.status) {
        case ScreencopyResult::Status::Taken:
            return layOutOutputs(std::move(copy.outputs), virtualDesktop());
        case ScreencopyResult::Status::NotOffered:
            // Asked once: the compositor does not grow the protocol later.
            screencopyOffered_ = false;
            break;
        case ScreencopyResult::Status::Failed:
            // The portal may still have a road of its own to the pixels.
            qWarning("Bildfang: screencopy failed, trying the desktop portal: %s",
                     qPrintable(copy.failure));
            break;
        case ScreencopyResult::Status::TimedOut:
            throw bildfang::Error(
                QStringLiteral("Der Bildschirm konnte nicht kopiert werden: der Compositor hat "
                               "innerhalb von %1 Sekunden kein Bild geliefert.")
                    .arg(kScreencopyTimeoutMs / 1000)
                    .toStdString());
        }
    }
    // KWin's own copy leaves the pointer out, which KDE's portal cannot.
    std::optional<QImage> picture = kwinScreenshot();
    if (!picture)
        picture = portalScreenshot(
            20000, [this](const QString& text) { notice_->say(text); },
            (QSizeF(virtualDesktop().size()) * highestScale()).toSize());
    return layOut(*picture, virtualDesktop());
}

// Every Wayland desktop composites, but the portal's copy takes a good part
// of a second: the overlay shows the copy taken as it comes up and cuts from
// it, so the release hands the snippet on at once.
bool WaylandPlatform::compositingManagerRunning() const {
    return false;
}

void WaylandPlatform::waitForRepaint(const std::vector<WindowId>&) {
    // The compositor learns of hidden windows when our queue is flushed and
    // repaints at its next frame; two frames at 60 Hz.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 40) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

QPoint WaylandPlatform::cursorPos() const {
    return QCursor::pos();
}

bool WaylandPlatform::ctrlHeld() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

QString WaylandPlatform::desktopFolder() const {
    return nativeFolder(QStandardPaths::DesktopLocation);
}

QString WaylandPlatform::appDataFolder() const {
    return QDir::toNativeSeparators(configHome());
}

bool WaylandPlatform::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool WaylandPlatform::openFolder(const QString& path, std::function<void()> refused) {
    return openFolderWithDesktop(path, std::move(refused));
}

bool WaylandPlatform::deleteForGood(const QString& path) {
    return removePath(path);
}

void WaylandPlatform::setClipboardImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
    offerAgainOnFocus(image);
}

// GNOME and KDE take a selection only from the program with the keyboard
// focus, and KWin takes it back when the window that had the focus as it was
// set goes (the overlay, at the release). So the picture is offered again
// when the next window of ours gets the focus (the viewer), unless another
// program's copy has taken its place.
void WaylandPlatform::offerAgainOnFocus(const QImage& image) {
    QObject::disconnect(focusRetry_);
    const bool hadFocus = QGuiApplication::focusWindow() != nullptr;
    focusRetry_ = QObject::connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
        [this, image, hadFocus](QWindow* window) {
            if (!window)
                return;
            QObject::disconnect(focusRetry_);
            QClipboard* clipboard = QGuiApplication::clipboard();
            const bool ours = clipboard->ownsClipboard();
            const QMimeData* held = clipboard->mimeData();
            if (offerAgain(hadFocus, ours, !ours && held && !held->formats().isEmpty()))
                clipboard->setImage(image);
        });
}

bool offerAgain(bool hadFocusWhenSet, bool stillOurs, bool otherProgramsCopy) {
    if (otherProgramsCopy)
        return false;
    // Still ours and offered with the focus: the desktop has it.
    return !(stillOurs && hadFocusWhenSet);
}

QImage WaylandPlatform::clipboardImage() const {
    return QGuiApplication::clipboard()->image();
}

void WaylandPlatform::setClipboardText(const QString& text) {
    QObject::disconnect(focusRetry_);
    QGuiApplication::clipboard()->setText(text);
}

QString WaylandPlatform::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

bool WaylandPlatform::startProgram(const QString& program) {
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

std::optional<WindowId> WaylandPlatform::findWindowByClass(const QString&) {
    return std::nullopt;
}

bool WaylandPlatform::activateWindow(WindowId) {
    return false;
}

bool WaylandPlatform::sendPaste() {
    return false;
}

bool WaylandPlatform::openPictureWith(const QString& program, const QImage& picture) {
    if (program.isEmpty() || picture.isNull())
        return false;
    // Kept after we end: the program may read it later than we are around.
    QTemporaryFile file(handOverFolder() + QStringLiteral("/Bildfang-XXXXXX.png"));
    file.setAutoRemove(false);
    if (!file.open() || !picture.save(&file, "PNG") || !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
    return QProcess::startDetached(program, {file.fileName()});
}

} // namespace platform
