/*
 * Writes the bytes to an atomic file and commits it; if either step fails, the path and the reason
 * the file object reports go into one FileError.
 */
#include "settings/AtomicFile.h"

#include "base/Errors.h"
#include "platform/AtomicFile.h"

#include <QDir>

namespace settings {

void replaceFileContent(const QString& path, const QByteArray& content) {
    platform::AtomicFile file(path);
    if (file.write(content.constData(), static_cast<std::size_t>(content.size())) && file.commit())
        return;
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorText())
                                  .toStdString());
}

} // namespace settings
