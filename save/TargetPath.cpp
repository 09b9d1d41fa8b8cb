/*
 * Splits and joins target paths as plain text, without looking at the disk, and maps type entries
 * to content types.
 */
#include "save/TargetPath.h"

#include <QDir>

namespace targetpath {

QString folderPart(const QString& path) {
    // Without a separator lastIndexOf gives -1, so left(0) returns an empty string.
    return path.left(path.lastIndexOf(QDir::separator()) + 1);
}

QString inFolder(const QString& folder, const QString& fileName) {
    if (folder.endsWith(QDir::separator()))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

QString compose(const QString& folderWithSeparator, const QString& name, const QString& type) {
    return folderWithSeparator + name + QLatin1Char('.') + type;
}

// Compares in lower case only; an unlisted type gives an empty string.
QString contentType(const QString& type) {
    if (type == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    if (type == QLatin1String("jpg"))
        return QStringLiteral("image/jpeg");
    if (type == QLatin1String("png"))
        return QStringLiteral("image/png");
    return {};
}

} // namespace targetpath
