#pragma once
// Where the upload definitions live: the user's own in
// $XDG_CONFIG_HOME/Bildfang/Uploaders (only the user may read them: they
// hold tokens), the installed ones in share/bildfang/uploaders beside the
// program's installation. A user's definition of the same name is the one used.
#include "save/SxcuDefinition.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace upload {

struct UploadTarget {
    QString name;
    QString file;
    SxcuDefinition definition;
};

// The user's folder; empty when the user has no configuration folder.
QString userUploadersFolder();
// The installation's folders, in the order they are searched.
QStringList installedUploadersFolders();

// Every usable definition in `folders` (the first ones win a name), sorted
// by name. A file that does not read is left out.
std::vector<UploadTarget> findTargets(const QStringList& folders);
// The user's folder, then the installed ones.
std::vector<UploadTarget> findTargets();
std::optional<UploadTarget> findTarget(const QString& name);

struct Added {
    QString name;    // when added
    QString refusal; // German, when not
    bool ok() const { return refusal.isEmpty(); }
};

// Checks the definition in `file` and copies it into `folder` (created for
// the user alone), readable by the user only. One of the same name is replaced.
Added addDefinition(const QString& file, const QString& folder);
Added addDefinition(const QString& file);

} // namespace upload
