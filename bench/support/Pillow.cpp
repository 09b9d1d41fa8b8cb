/*
 * Writes a bitmap as bare RGB bytes and runs a Python script to its end, parsing its standard
 * output as JSON.
 */
#include "support/Pillow.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

void writeRawRgb(const gfx::Bitmap& picture, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // QImage pads its rows to four bytes: 5 pixels take 15 bytes in a 16-byte row. Writing row by
    // row leaves the padding out.
    const QImage rgb = picture.image().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * rgb.width());
}

QJsonObject runPython(const char* script, const QStringList& args, QByteArray& error) {
    QProcess python;
    python.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 QStringList{"-c", script} + args);
    python.waitForFinished(-1);
    error = python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
