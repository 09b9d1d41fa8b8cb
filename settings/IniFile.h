#pragma once
// One settings file, opened by name for the length of one handler. Reads fall
// back to the caller's default when the file, section or key is missing (or
// the file cannot be read); every write reaches the disk at once and only
// while the file exists: no write creates it.
//
// A write reads the file, changes it and replaces it whole while holding an
// advisory lock (flock on ".<name>.lock" beside it), so two programs writing
// different keys at once both keep their change.
#include "gfx/Color.h"
#include "settings/IniText.h"

#include <QString>

#include <functional>
#include <optional>

namespace settings {

// The changes one handler makes, applied to one read of the file.
class IniChanges {
public:
    IniChanges(IniText& text, const QString& fileName) : text_(text), fileName_(fileName) {}
    // Throws bildfang::Error for a value that would break its line.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    IniText& text_;
    const QString& fileName_;
};

class IniFile {
public:
    explicit IniFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString& fileName() const { return fileName_; }
    // Asked afresh each time: another window may have switched saving on or off.
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // The fallback is colour text like the stored value; a text that is no
    // colour throws bildfang::ConversionError.
    gfx::ColorValue readColor(const QString& section, const QString& key,
                              const QString& fallback) const;

    // The message for a file that is there but cannot be read; nullopt when
    // it was read or is missing.
    std::optional<QString> readError() const;

    // Reads the file once, lets `change` make its changes and replaces the
    // file once with the result: the file is old or new as a whole, never in
    // between. False, with nothing written and `change` not called, when the
    // file does not exist. Throws bildfang::FileError naming the file when it
    // cannot be read or written (then `change` is not called, or its result
    // is dropped), and what `change` throws.
    bool update(const std::function<void(IniChanges&)>& change);

    // Each is one update. Throw bildfang::FileError naming the file when it
    // cannot be written, and bildfang::Error for a value that would break its line.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeColor(const QString& section, const QString& key, gfx::ColorValue value);

private:
    const IniText& text() const;

    QString fileName_;
    // What the last read or write saw; a write always starts from the disk.
    mutable std::optional<IniText> cache_;
    mutable std::optional<QString> readError_;
};

} // namespace settings
