#pragma once
// Replacing a file's whole content so that it is either entirely old or
// entirely new: the bytes go to a temporary file in the same folder, which is
// renamed over the target once it is complete and on the disk.
#include <QByteArray>
#include <QString>

namespace settings {

// Throws bildfang::FileError naming `path` when the file is write-protected or
// any step fails; the target is then unchanged and no temporary file is left.
void replaceFileContent(const QString& path, const QByteArray& content);

} // namespace settings
