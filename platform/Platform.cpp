#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

void install(std::unique_ptr<Platform> platform) { slot() = std::move(platform); }

QRect primaryAvailableArea() {
    const Platform& p = current();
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
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        return false;
    std::filesystem::remove_all(target, ec);
    return !ec;
}

} // namespace platform
