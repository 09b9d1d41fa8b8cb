/*
 * Finds the upload definitions on disk and installs new ones in the user's folder. Searching and
 * adding share readDefinitionFile and readSxcu, but treat a bad file differently: findTargets
 * passes over it silently, addDefinition returns the reason as a refusal. Nothing is cached, so
 * each search reads the folders afresh and sees a definition added just before.
 */
#include "save/UploadTargets.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upload {

namespace {

// A definition is a few hundred bytes; anything this large is no definition.
constexpr qint64 kMaxDefinitionBytes = 1 << 20;

// The bytes count only while error is empty; an oversized file leaves both filled.
struct FileBytes {
    QByteArray bytes;
    QString error;
};

FileBytes readDefinitionFile(const QString& file) {
    FileBytes result;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("die Datei „%1“ kann nicht gelesen werden (%2)")
                           .arg(QDir::toNativeSeparators(file), f.errorString());
        return result;
    }
    // Asking for one byte beyond the limit shows that a file is too large without loading all of
    // it: 1048576 bytes pass, 1048577 are refused.
    result.bytes = f.read(kMaxDefinitionBytes + 1);
    if (result.bytes.size() > kMaxDefinitionBytes)
        result.error = QStringLiteral("die Datei „%1“ ist zu groß für eine Upload-Definition")
                           .arg(QDir::toNativeSeparators(file));
    return result;
}

// The file name a definition is kept under: its name, with what a file name
// should not hold replaced.
QString fileNameFor(const QString& name) {
    QString base;
    for (const QChar c : name)
        base += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                 c == QLatin1Char(' ') || c == QLatin1Char('.'))
                    ? c
                    : QLatin1Char('_');
    // Leading dots would make a hidden file or a step to the parent folder. The name "../x" has
    // become ".._x" by now and ends as "_x.sxcu"; "..." loses everything and is kept as
    // "Uploader.sxcu".
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Uploader");
    return base.left(100) + QStringLiteral(".sxcu");
}

} // namespace

QString userUploadersFolder() {
    const QString config = platform::configHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("/Bildfang/Uploaders");
}

QStringList installedUploadersFolders() {
    const QString dir = QCoreApplication::applicationDirPath();
    // cleanPath resolves the "..": a program in /usr/bin searches /usr/bin/uploaders, then
    // /usr/share/bildfang/uploaders.
    return {QDir::cleanPath(dir + QStringLiteral("/uploaders")),
            QDir::cleanPath(dir + QStringLiteral("/../share/bildfang/uploaders"))};
}

std::vector<UploadTarget> findTargets(const QStringList& folders) {
    std::vector<UploadTarget> targets;
    QSet<QString> names;
    for (const QString& folder : folders) {
        // An empty path would make QDir list the current directory.
        if (folder.isEmpty())
            continue;
        // Sorting by file name settles which file wins when two in the same folder hold the same
        // definition name.
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.sxcu")}, QDir::Files, QDir::Name);
        for (const QFileInfo& info : files) {
            const FileBytes read = readDefinitionFile(info.filePath());
            if (!read.error.isEmpty())
                continue;
            SxcuRead definition = readSxcu(read.bytes);
            // Names are compared with their case, so "Host" and "host" are two targets, although
            // the final sort puts them side by side.
            if (!definition.definition || names.contains(definition.definition->name))
                continue;
            names.insert(definition.definition->name);
            targets.push_back(
                {definition.definition->name, info.filePath(), std::move(*definition.definition)});
        }
    }
    // Sorting has to wait until the end, because precedence depends on the order in which the
    // folders were read.
    std::sort(targets.begin(), targets.end(), [](const UploadTarget& a, const UploadTarget& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return targets;
}

std::vector<UploadTarget> findTargets() {
    return findTargets(QStringList{userUploadersFolder()} + installedUploadersFolders());
}

std::optional<UploadTarget> findTarget(const QString& name) {
    for (UploadTarget& target : findTargets())
        if (target.name == name)
            return std::move(target);
    return std::nullopt;
}

Added addDefinition(const QString& file, const QString& folder) {
    Added added;
    const FileBytes read = readDefinitionFile(file);
    if (!read.error.isEmpty()) {
        added.refusal = read.error;
        return added;
    }
    // The definition is checked before the folder is created or a file replaced, so a refused one
    // leaves the disk as it was.
    const SxcuRead definition = readSxcu(read.bytes);
    if (!definition.definition) {
        added.refusal = definition.refusal;
        return added;
    }
    if (folder.isEmpty()) {
        added.refusal = QStringLiteral("es gibt keinen Ordner für die Einstellungen "
                                       "(HOME ist nicht gesetzt)");
        return added;
    }
    // The mode is set explicitly because mkpath accepts a folder that already exists, whatever its
    // mode.
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        added.refusal = QStringLiteral("der Ordner „%1“ kann nicht angelegt werden")
                            .arg(QDir::toNativeSeparators(folder));
        return added;
    }
    const QString name = definition.definition->name;
    const QString target = QDir(folder).filePath(fileNameFor(name));
    const QByteArray targetBytes = QFile::encodeName(target);
    // Made for the user alone before a byte of it is written: the copy keeps
    // the mode of the file it replaces.
    if (const int fd =
            ::open(targetBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0)
        ::close(fd);
    ::chmod(targetBytes.constData(), 0600);
    // The bytes are copied as they were read, not rebuilt from the parsed definition.
    platform::AtomicFile out(target);
    if (!out.write(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size())) ||
        !out.commit()) {
        added.refusal = QStringLiteral("die Datei „%1“ kann nicht geschrieben werden (%2)")
                            .arg(QDir::toNativeSeparators(target), out.errorText());
        return added;
    }
    // The same name under another file name (a renamed copy): the new one replaces it.
    for (const UploadTarget& other : findTargets({folder}))
        if (other.name == name && QFileInfo(other.file) != QFileInfo(target))
            QFile::remove(other.file);
    // The name is filled in only after the commit; every earlier return carries a refusal instead.
    added.name = name;
    return added;
}

Added addDefinition(const QString& file) {
    return addDefinition(file, userUploadersFolder());
}

} // namespace upload
