#include "capture/LastRegion.h"

#include "capture/CaptureModes.h"
#include "platform/posix/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString lastRegionFile() {
    // A relative value is to be ignored, as for every XDG base folder.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QStringLiteral("Bildfang/last-region"));
}

std::optional<QRect> readLastRegion(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A few dozen bytes at most; anything longer is not ours.
    const QByteArray text = in.read(64);
    return parseGeometry(QString::fromLatin1(text).trimmed());
}

bool writeLastRegion(const QString& file, const QRect& region) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    platform::AtomicFile out(file);
    const QByteArray line = geometryText(region).toLatin1() + '\n';
    return out.write(line.constData(), std::size_t(line.size())) && out.commit();
}
