/*
 * Holds the one installed Platform and the behaviour its implementations share: the default screen
 * layout, folders, program lookup and deletion. install() has to run before current(), which
 * throws otherwise; primaryAvailableArea() depends on that too, while outputFolder() works on the
 * platform it is given.
 */
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace platform {

namespace {
std::unique_ptr<Platform>& slot() {
    static std::unique_ptr<Platform> instance;
    return instance;
}
} // namespace

Platform& current() {
    if (!slot())
        throw std::logic_error("no platform installed");
    return *slot();
}

void install(std::unique_ptr<Platform> platform) {
    // A second install() destroys the earlier platform, so references got from current() must not
    // outlive it.
    slot() = std::move(platform);
}

ScreenLayout Platform::screenLayout() const {
    const QRect desktop = virtualDesktop();
    const double ratio = devicePixelRatio();
    // Moves the origin to the desktop's corner before scaling: with the desktop starting at x =
    // -1920 and a ratio of 1.5, a screen at x = 0 lands at 2880.
    const auto toDesktopPixels = [&](const QRect& logical) {
        const QRect r = logical.translated(-desktop.topLeft());
        return QRect(static_cast<int>(std::lround(r.x() * ratio)),
                     static_cast<int>(std::lround(r.y() * ratio)),
                     static_cast<int>(std::lround(r.width() * ratio)),
                     static_cast<int>(std::lround(r.height() * ratio)));
    };
    ScreenLayout layout;
    layout.desktop = toDesktopPixels(desktop).size();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        layout.screens.push_back(toDesktopPixels(primary->geometry()));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            layout.screens.push_back(toDesktopPixels(screen->geometry()));
    const QPoint pointer = cursorPos() - desktop.topLeft();
    // Rounded down, unlike the screens, to name the device pixel that holds the point: 101 at 1.5
    // is 151.5 and gives 151.
    layout.pointer = QPoint(static_cast<int>(std::floor(pointer.x() * ratio)),
                            static_cast<int>(std::floor(pointer.y() * ratio)));
    return layout;
}

QRect primaryAvailableArea() {
    const Platform& p = current();
    // The available area counts from the primary screen's corner: (0, 30) on a screen at (1920, 0)
    // becomes (1920, 30).
    return p.primaryAvailableGeometry().translated(p.primaryScreenGeometry().topLeft());
}

QString Platform::picturesFolder() const {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString Platform::homeFolder() const {
    return QDir::cleanPath(QDir::homePath());
}

bool Platform::programInstalled(const QString& program) const {
    return !program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty();
}

QString firstExistingFolder(const QStringList& folders) {
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return {};
}

QString outputFolder(const Platform& platform) {
    return firstExistingFolder(
        {platform.desktopFolder(), platform.picturesFolder(), platform.homeFolder()});
}

bool removePath(const QString& path) {
    if (path.isEmpty())
        return false;
    std::error_code ec;
    const std::filesystem::path target(path.toStdString());
    // symlink_status() does not follow links, so a dangling link still counts as present;
    // remove_all() then removes the link, not its target.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        return false;
    std::filesystem::remove_all(target, ec);
    return !ec;
}

} // namespace platform
