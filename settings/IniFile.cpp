#include "settings/IniFile.h"

#include "base/Errors.h"
#include "settings/AtomicFile.h"
#include "settings/ValueForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settings {

namespace {

// Far beyond any settings file; a bigger one is not read into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

enum class Outcome { Read, Missing, Failed };

Outcome readFile(const QString& fileName, QByteArray* content, QString* why) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return Outcome::Missing;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return Outcome::Failed;
    }
    if (file.size() > kMaxFileSize) {
        *why = QStringLiteral("Die Datei ist zu groß.");
        return Outcome::Failed;
    }
    *content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return Outcome::Failed;
    }
    return Outcome::Read;
}

void checkFitsOnItsLine(const QString& fileName, const QString& key, const QString& value) {
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw bildfang::Error(
            QStringLiteral("Der Wert für \"%1\" enthält einen Zeilenumbruch und kann nicht in "
                           "\"%2\" gespeichert werden.")
                .arg(key, QDir::toNativeSeparators(fileName))
                .toStdString());
}

} // namespace

bool IniFile::exists() const {
    return !fileName_.isEmpty() && QFileInfo(fileName_).isFile();
}

const IniText& IniFile::text() const {
    if (!cache_) {
        QByteArray content;
        QString why;
        // An unreadable file reads like a missing one: every reader has its default.
        cache_ = readFile(fileName_, &content, &why) == Outcome::Read ? IniText::parse(content)
                                                                      : IniText();
    }
    return *cache_;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
    return text().value(section, key).value_or(fallback);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
    const std::optional<QString> stored = text().value(section, key);
    return stored ? parseProfileBool(*stored, fallback) : fallback;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
    const std::optional<QString> stored = text().value(section, key);
    return stored ? parseProfileInteger(*stored).value_or(fallback) : fallback;
}

gfx::ColorValue IniFile::ReadColor(const QString& section, const QString& key,
                                   const QString& fallback) const {
    return parseColorText(ReadString(section, key, fallback));
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    checkFitsOnItsLine(fileName_, key, value);
    QByteArray content;
    QString why;
    switch (readFile(fileName_, &content, &why)) {
    case Outcome::Missing:
        cache_.reset();
        return;
    case Outcome::Failed:
        // Writing now would throw away what could not be read.
        throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                      .arg(QDir::toNativeSeparators(fileName_), why)
                                      .toStdString());
    case Outcome::Read:
        break;
    }
    IniText updated = IniText::parse(content);
    updated.setValue(section, key, value);
    replaceFileContent(fileName_, updated.serialize());
    cache_ = std::move(updated);
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, boolText(value));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteColor(const QString& section, const QString& key, gfx::ColorValue value) {
    WriteString(section, key, colorText(value));
}

} // namespace settings
