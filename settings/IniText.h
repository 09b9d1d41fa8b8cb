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
    // 8-bit text; CR LF, CR and LF all end a line.
    static IniText parse(const QByteArray& bytes);
    // Every line ends with CR LF; characters outside the 8-bit range become '?'.
    QByteArray serialize() const;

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
};

} // namespace settings
