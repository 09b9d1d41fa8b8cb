#pragma once
// The upload target the user chose, by name: the installation's own host or
// one of the definitions found, and a file sent to it. Used alike by the
// save window (on a worker thread) and by --upload.
#include "platform/posix/FileIdentity.h"
#include "save/Upload.h"
#include "save/UploadTargets.h"
#include "settings/InstallSettings.h"

#include <QString>

#include <atomic>
#include <optional>

namespace upload {

// The installation's host as lists and --uploader name it.
QString builtInTargetName(const InstallSettings& install);

// The installation's host: the request for `file` of `type` ("png", "jpg", "bmp").
Request builtInRequest(const InstallSettings& install, const QString& file, const QString& type);

struct ChosenTarget {
    std::optional<UploadTarget> definition; // none: the installation's host
    QString error;                          // German: no target of that name
};

// An empty name, or the built-in one, is the installation's host.
ChosenTarget chooseTarget(const QString& name, const InstallSettings& install);

struct UploadResult {
    bool ok = false;
    QString link;
    QString deletionLink;
    QString error; // German, when not ok
    std::optional<platform::FileIdentity> sentFile;
};

UploadResult uploadFile(const ChosenTarget& target, const QString& file,
                        const InstallSettings& install, const std::atomic_bool& cancel);

// Adds the upload to the user's record (see UploadLog.h); false when it
// cannot be written, which does not undo the upload.
bool recordUpload(const QString& file, const QString& link, const QString& deletionLink);

} // namespace upload
