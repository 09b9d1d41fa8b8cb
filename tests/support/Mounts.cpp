/*
 * Makes a folder refuse writes by taking away its write permission or by mounting a tmpfs over it,
 * and undoes that at the end. The constructor picks the way, and mounted_ remembers it for the
 * later switches and the destructor.
 */
#include "support/Mounts.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace {

bool mountTmpfs(const QString& path, const QString& options, unsigned long flags) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray data = options.toLatin1();
    return ::mount("tmpfs", target.constData(), "tmpfs", flags, data.constData()) == 0;
}

} // namespace

RefusingFolder::RefusingFolder(const QString& path, Kind kind, int sizeKiB)
    : path_(path), kind_(kind), sizeKiB_(sizeKiB) {
    if (!QDir().mkpath(path))
        return;
    // A Full folder goes on to the mount even for a normal user; if that is refused, ready_ stays
    // false.
    if (geteuid() != 0 && kind == Kind::ReadOnly) {
        ready_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return;
    }
    const QString options = QStringLiteral("size=%1k,mode=0755").arg(sizeKiB);
    mounted_ = mountTmpfs(path, options, kind == Kind::ReadOnly ? MS_RDONLY : 0);
    ready_ = mounted_;
}

void RefusingFolder::makeWritable() {
    // A remount changes the existing mount's flags and keeps the files in it.
    if (mounted_)
        mountTmpfs(path_, QStringLiteral("size=%1k").arg(sizeKiB_), MS_REMOUNT);
    else
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void RefusingFolder::makeRefusing() {
    if (mounted_)
        mountTmpfs(path_, QStringLiteral("size=%1k").arg(sizeKiB_), MS_REMOUNT | MS_RDONLY);
    else
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
}

RefusingFolder::~RefusingFolder() {
    // MNT_DETACH takes the mount out of the tree at once, even if a file there is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    else
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
