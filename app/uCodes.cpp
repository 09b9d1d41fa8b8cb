#include "app/uCodes.h"

#include "platform/Errors.h"
#include "platform/Platform.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

QString GetSpecialFolder(int folderId) {
    const platform::Platform& p = platform::current();
    switch (folderId) {
    case CSIDL_DESKTOPDIRECTORY:
        return p.desktopFolder();
    case CSIDL_APPDATA:
        return p.appDataFolder();
    default:
        return {};
    }
}

void CreateSettingsFile(const QString& folder) {
    const std::filesystem::path dir(QDir::fromNativeSeparators(folder).toStdString());
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw bildfang::FileError(
            QStringLiteral("Der Ordner \"%1\" kann nicht erstellt werden: %2")
                .arg(folder, QString::fromLocal8Bit(ec.message().c_str()))
                .toStdString());
    const std::filesystem::path file = dir / "Settings.ini";
    // O_EXCL: an existing file, even one made a moment ago, is never touched.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST)
        return;
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2")
                                  .arg(QDir::toNativeSeparators(QString::fromStdString(file)),
                                       QString::fromLocal8Bit(std::strerror(errno)))
                                  .toStdString());
}

bool DeleteFolder(const QString& path) { return platform::current().deleteForGood(path); }

int taskbarHeightFor(const QSize& screen, const QRect& available) {
    const QRect whole(QPoint(0, 0), screen);
    if (!available.isValid() || available.contains(whole))
        return -1;
    const bool bottomStrip = available.top() <= 0 && available.left() <= 0 &&
                             available.right() >= whole.right() &&
                             available.bottom() < whole.bottom();
    if (bottomStrip)
        return screen.height() - (available.bottom() + 1);
    return screen.height(); // a strip at the top or a side starts at the top edge
}

int GetTaskbarHeight() {
    const platform::Platform& p = platform::current();
    return taskbarHeightFor(p.primaryScreenSize(), p.primaryAvailableGeometry());
}

void CaptureScreen(gfx::Bitmap& bitmap) { bitmap = platform::current().grabScreen(); }
