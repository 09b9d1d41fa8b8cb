#pragma once
// An upload by a definition the user chose: the request built from the
// definition and the file, sent with the built-in upload's safety, and the
// link and deletion link read from the reply. Blocks and touches no window:
// the save window runs it on a worker thread, --upload on its own.
#include "platform/posix/FileIdentity.h"
#include "save/SxcuDefinition.h"
#include "save/Upload.h"
#include "settings/InstallSettings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace upload {

struct BuiltRequest {
    HostRequest request;
    std::optional<platform::FileIdentity> sentFile; // as it was when read
    QString error;                                  // German; the request is not sent
};

// The installation's deadlines and extra authority apply to every host.
// `pick` chooses for {random:…}; by chance when empty.
BuiltRequest buildHostRequest(const SxcuDefinition& definition, const QString& file,
                              const InstallSettings& install,
                              const std::function<int(int)>& pick = {});

struct Links {
    QString link;
    QString deletionLink; // empty when the definition names none
    QString error;        // German; then no link at all
};

// The link must be a web address; a deletion link that cannot be read is
// left empty rather than failing an upload the host has taken.
Links readLinks(const SxcuDefinition& definition, const HostReply& reply, const QString& file,
                const std::function<int(int)>& pick = {});

// Why a host refused, for the user: its own message where the definition
// says how to read one.
QString refusalOf(const SxcuDefinition& definition, const HostReply& reply, const QString& file,
                  const QString& error);

struct DefinitionOutcome {
    bool ok = false;
    QString link;
    QString deletionLink;
    QString error; // German, when not ok
    std::optional<platform::FileIdentity> sentFile;
};

DefinitionOutcome uploadByDefinition(const SxcuDefinition& definition, const QString& file,
                                     const InstallSettings& install,
                                     const std::atomic_bool& cancel);

} // namespace upload
