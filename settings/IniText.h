#pragma once
// The lines of a profile (INI) file and the rules for finding and changing a
// value in them. Lines that are neither section headers nor keys (comments,
// blank lines, junk) are kept as they stand, so a write changes one line only.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

namespace settings {

class IniText {
public:
    // How the file's bytes stand for its text. Files are UTF-8; bytes that
    // are no valid UTF-8 come from an older version or an 8-bit editor and
    // are read as Latin-1; a file that starts with a UTF-16 byte-order mark
    // is UTF-16 of that byte order.
    enum class Encoding { Utf8, Utf8WithMark, Latin1, Utf16LE, Utf16BE };

    // CR LF, CR and LF all end a line.
    static IniText parse(const QByteArray& bytes);
    // Every line ends with CR LF, in the file's own encoding, so the next
    // read gives the same text: a Latin-1 file becomes UTF-8 only when a value
    // needs it. Empty for text that cannot be written back unchanged (see
    // writable()).
    QByteArray serialize() const;
    Encoding encoding() const { return encoding_; }
    // False for a UTF-16 file whose bytes are no valid UTF-16: its text is
    // not all known, so a write would destroy the rest.
    bool writable() const { return writable_; }

    // Section and key match without regard to case; a key standing twice in
    // its section is read from its first line. A present key with nothing
    // after "=" gives empty text, a missing one nullopt.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Replaces the value of the key's first line, keeping the name as the file
    // spells it; else adds the key after the section's last line, adding the
    // section at the end when it is missing.
    void setValue(const QString& section, const QString& key, const QString& value);

    int lineCount() const { return static_cast<int>(lines_.size()); }

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QString text;
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed, one pair of quotes removed
    };
    static Line classify(QString text);
    // Index of the section's header, or -1; `end` receives the index after its last line.
    int findSection(QStringView section, int* end) const;
    int findKey(int header, int end, QStringView key) const;

    QVector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
    bool writable_ = true;
};

} // namespace settings
