/*
 * Reads and writes single values of one settings file by section and key. The readers share a
 * parsed copy that text() loads on first use, so they see one state of the file until update()
 * replaces or drops it. The writers end in update(), which takes the lock, reads the disk again,
 * applies the change and swaps the file. Const methods fill the copy too, without a mutex, so one
 * object serves one thread at a time.
 */
#include "settings/IniFile.h"

#include "base/Errors.h"
#include "platform/posix/AtomicFile.h"
#include "platform/posix/FileLock.h"
#include "platform/posix/SystemError.h"
#include "settings/ValueForms.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <cerrno>

namespace settings {

namespace {

// Far beyond any settings file; a bigger one is not read into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

enum class Outcome { Read, Missing, Failed };

// Sets `why` only for Failed; for Missing, which also covers an empty name and a folder, it stays
// as it was. text() relies on this to tell an unreadable file from an absent one.
Outcome readFile(const QString& fileName, QByteArray* content, QString* why) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return Outcome::Missing;
    QFile file(fileName);
    // Cleared so that a value left by an earlier call is not taken for the reason of this open; if
    // it is still 0 afterwards, Qt's own text is used.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's reason in German where it has one; Qt's text is English.
        const int error = errno;
        *why = error != 0 ? platform::systemErrorText(error) : file.errorString();
        return Outcome::Failed;
    }
    if (file.size() > kMaxFileSize) {
        *why = QStringLiteral("Die Datei ist zu groß.");
        return Outcome::Failed;
    }
    *content = file.readAll();
    // readAll() returns what it got even when a read fails midway, so the error state has to be
    // asked; otherwise update() would write a cut-off file back as the whole.
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return Outcome::Failed;
    }
    return Outcome::Read;
}

// A value with a line break would come back from IniText::parse() as more than one line: after
// "a\n[B]", the keys below it would belong to section B.
void checkFitsOnItsLine(const QString& fileName, const QString& key, const QString& value) {
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw bildfang::Error(
            QStringLiteral("Der Wert für \"%1\" enthält einen Zeilenumbruch und kann nicht in "
                           "\"%2\" gespeichert werden.")
                .arg(key, QDir::toNativeSeparators(fileName))
                .toStdString());
}

QString shown(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

QString readFailure(const QString& fileName, const QString& why) {
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
        .arg(shown(fileName), why);
}

[[noreturn]] void cannotRead(const QString& fileName, const QString& why) {
    throw bildfang::FileError(readFailure(fileName, why).toStdString());
}

[[noreturn]] void cannotWrite(const QString& fileName, const QString& why) {
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(shown(fileName), why)
                                  .toStdString());
}

} // namespace

void IniChanges::writeString(const QString& section, const QString& key, const QString& value) {
    checkFitsOnItsLine(fileName_, key, value);
    text_.setValue(section, key, value);
}

bool IniFile::exists() const {
    return !fileName_.isEmpty() && QFileInfo(fileName_).isFile();
}

const IniText& IniFile::text() const {
    if (!cache_) {
        QByteArray content;
        QString why;
        // An unreadable file reads like a missing one: every reader has its default.
        const bool read = readFile(fileName_, &content, &why) == Outcome::Read;
        cache_ = read ? IniText::parse(content) : IniText();
        if (!why.isEmpty())
            readError_ = readFailure(fileName_, why);
    }
    return *cache_;
}

std::optional<QString> IniFile::readError() const {
    text();
    return readError_;
}

// A key that is there but empty yields the empty text; the fallback is for a missing key or
// section and for a file that was not read.
QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    return text().value(section, key).value_or(fallback);
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
    const std::optional<QString> stored = text().value(section, key);
    return stored ? parseProfileBool(*stored, fallback) : fallback;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const std::optional<QString> stored = text().value(section, key);
    return stored ? parseProfileInteger(*stored).value_or(fallback) : fallback;
}

gfx::ColorValue IniFile::readColor(const QString& section, const QString& key,
                                   const QString& fallback) const {
    return parseColorText(readString(section, key, fallback));
}

bool IniFile::update(const std::function<void(IniChanges&)>& change) {
    // No lock file either while saving is off.
    if (!exists()) {
        cache_.reset();
        return false;
    }
    const QString lockFile = platform::lockFileBeside(fileName_);
    // Taken before the read and held until update() returns: if two programs both read first, the
    // later one would write back a file without the other's key.
    const platform::FileLock lock(lockFile);
    // Another program keeps the file to itself (a stuck or stopped one, say):
    // better a change not made than one that undoes that program's.
    if (lock.busy())
        cannotWrite(
            fileName_,
            QStringLiteral("Ein anderes Programm hält die Sperre \"%1\" länger als %2 "
                           "Sekunden; die Änderung wurde nicht gespeichert.")
                .arg(shown(lockFile))
                .arg(
                    std::chrono::duration_cast<std::chrono::seconds>(platform::kLockWait).count()));
    QByteArray content;
    QString why;
    switch (readFile(fileName_, &content, &why)) {
    case Outcome::Missing:
        cache_.reset();
        return false;
    case Outcome::Failed:
        // Writing now would throw away what could not be read.
        cannotRead(fileName_, why);
    case Outcome::Read:
        break;
    }
    IniText updated = IniText::parse(content);
    if (!updated.writable())
        cannotWrite(fileName_,
                    QStringLiteral("Sie ist als UTF-16 gespeichert, enthält aber ungültige "
                                   "Zeichen; sie wird nicht überschrieben, damit nichts "
                                   "verloren geht."));
    // Opened before the change is made, so a file that refuses the write is
    // reported before the change has any effect of its own (a new key file, say).
    platform::AtomicFile file(fileName_);
    if (!file.ok())
        cannotWrite(fileName_, file.errorText());
    // `changes` refers to `updated`, so several writeString() calls in one callback add up there
    // and reach the disk as one replacement. It must not be kept beyond the callback.
    IniChanges changes(updated, fileName_);
    change(changes);
    const QByteArray bytes = updated.serialize();
    if (!file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !file.commit())
        cannotWrite(fileName_, file.errorText());
    // Reached only after the commit, so an exception on the way leaves the earlier copy in place;
    // from here on readers see the new values without going to the disk.
    cache_ = std::move(updated);
    readError_.reset();
    return true;
}

// Checked ahead of update() so that a bad value throws even when the file is missing, and before
// the lock is taken; IniChanges checks again for those who call update() themselves.
void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    checkFitsOnItsLine(fileName_, key, value);
    update([&](IniChanges& changes) { changes.writeString(section, key, value); });
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, boolText(value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeColor(const QString& section, const QString& key, gfx::ColorValue value) {
    writeString(section, key, colorText(value));
}

} // namespace settings
