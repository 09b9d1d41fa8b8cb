#include "save/ImageWriterTarget.h"

#include "base/Errors.h"

#include <QDir>

void throwSaveError(const char* format, const QString& path, const QString& reason) {
    throw bildfang::FileError(
        QStringLiteral("Die Datei \"%1\" kann nicht als %2 gespeichert werden: %3")
            .arg(QDir::toNativeSeparators(path), QLatin1String(format), reason)
            .toStdString());
}

PictureTarget::PictureTarget(const QString& path, const char* format)
    : path_(path), format_(format), file_(path) {
    if (!file_.ok())
        throwSaveError(format_, path_, file_.errorText());
}

void PictureTarget::commit() {
    if (!file_.commit())
        throwSaveError(format_, path_, file_.errorText());
}

void PictureTarget::fail(const QString& encoderMessage) const {
    if (!file_.ok())
        throwSaveError(format_, path_, file_.errorText());
    throwSaveError(format_, path_,
                   encoderMessage.isEmpty() ? QStringLiteral("Schreibfehler") : encoderMessage);
}
