#pragma once
// Which file a name led to at one moment: device, inode, size and last
// change. A name may be given to another file later (a save under the same
// name replaces the file); what was done to the one must not hit the other.
#include <QString>

#include <optional>

namespace platform {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Of an open regular file; nullopt for anything else or when fstat fails.
std::optional<FileIdentity> identityOf(int fd);
// Of the regular file the name leads to, without following a link.
std::optional<FileIdentity> identityAt(const QString& path);

// Removes `path` only while it is still the very file `identity` describes;
// true when it went. A file written under the name since stays.
bool removeFileIfSame(const QString& path, const FileIdentity& identity);

} // namespace platform
