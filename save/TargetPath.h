#pragma once
// The save window's target path: folder (ending in the separator), name, "."
// and type. The name is taken as typed; a separator in it reaches into a
// sub-folder, and the folder check then looks at that sub-folder.
#include <QString>

namespace targetpath {

// Everything up to and including the last separator; empty without one.
QString folderPart(const QString& path);
// A folder and a file name joined by exactly one separator.
QString inFolder(const QString& folder, const QString& fileName);
// folder + name + "." + type, for a folder that already ends in the separator
// (or is empty).
QString compose(const QString& folderWithSeparator, const QString& name, const QString& type);
// The file's extension for a type entry, and the upload's content type.
QString contentType(const QString& type);

} // namespace targetpath
