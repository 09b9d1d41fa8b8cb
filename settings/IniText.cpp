/*
 * Holds a settings file as a list of lines, each with its raw text and what classify() found in
 * it. parse() decodes and splits the bytes, value() and setValue() find lines through
 * findSection() and findKey(), and serialize() joins the raw texts and encodes them, in the file's
 * own encoding where that loses nothing. Lines that are not set thus keep their text, comments and
 * blank lines included. Lookups ignore case and take the first match, so the second of two
 * like-named sections or keys is not seen.
 */
#include "settings/IniText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace settings {

namespace {

// Only the blanks the profile functions skip; bytes such as 0xA0 are text.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\x1a';
}

QString trimmed(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

// A value written as "text" or 'text' is read without the quotes.
QString unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Text and encoding of a file's bytes; `clean` is false when the bytes were
// not all valid in the encoding they were read in.
struct Decoded {
    QString text;
    IniText::Encoding encoding;
    bool clean = true;
};

std::optional<QString> strictDecode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error at once, instead of a
    // state kept for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Decoded decode(const QByteArray& bytes) {
    using E = IniText::Encoding;
    const QByteArrayView view(bytes);
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        const bool little = view.startsWith("\xFF\xFE");
        const auto encoding = little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        const QByteArrayView body = view.sliced(2);
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(body);
        // Clean only when writing the text back gives these very bytes.
        QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
        // A body of 3 bytes, for example, cannot match: the encoder gives two bytes for each code
        // unit. Such a text can be read but not written.
        const QByteArray again = encoder.encode(text);
        return {text, little ? E::Utf16LE : E::Utf16BE,
                !decoder.hasError() && !encoder.hasError() && again == body};
    }
    if (view.startsWith("\xEF\xBB\xBF")) {
        if (std::optional<QString> text = strictDecode(QStringConverter::Utf8, view.sliced(3)))
            return {*text, E::Utf8WithMark};
    } else if (std::optional<QString> text = strictDecode(QStringConverter::Utf8, view)) {
        return {*text, E::Utf8};
    }
    // Latin-1 has a character for each of the 256 byte values, so this last resort cannot fail and
    // loses no byte.
    return {QString::fromLatin1(bytes), E::Latin1};
}

bool fitsLatin1(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

QByteArray encode(const QString& text, IniText::Encoding encoding) {
    using E = IniText::Encoding;
    switch (encoding) {
    case E::Latin1:
        // Kept 8-bit for older versions while that loses nothing and does not
        // read back as UTF-8 (which it would once the only invalid byte went).
        if (fitsLatin1(text)) {
            QByteArray bytes = text.toLatin1();
            // The byte E9 alone is not valid UTF-8, so a text with just that "é" stays 8-bit. "Ã©"
            // would give C3 A9, which reads back as "é", and its UTF-8 form differs, so it is
            // saved as UTF-8. Plain ASCII is the same in both and passes the second test.
            if (!strictDecode(QStringConverter::Utf8, bytes) || bytes == text.toUtf8())
                return bytes;
        }
        return text.toUtf8();
    case E::Utf8WithMark:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case E::Utf16LE:
    case E::Utf16BE: {
        const bool little = encoding == E::Utf16LE;
        QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return (little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) +
               QByteArray(encoder.encode(text));
    }
    case E::Utf8:
        break;
    }
    return text.toUtf8();
}

} // namespace

IniText::Line IniText::classify(QString text) {
    Line line;
    line.text = std::move(text);
    const QString content = trimmed(line.text);
    if (content.startsWith(u'[')) {
        const qsizetype close = content.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimmed(QStringView(content).mid(1, close - 1));
            return line;
        }
    }
    // The first '=' parts name and value, so Name = "a=b" gives Name and a=b. A comment such as ";
    // x=1" becomes a key named "; x", which a lookup for x does not match.
    const qsizetype eq = content.indexOf(u'=');
    if (eq >= 0) {
        line.kind = Kind::Key;
        line.name = trimmed(QStringView(content).left(eq));
        line.value = unquoted(trimmed(QStringView(content).mid(eq + 1)));
    }
    return line;
}

IniText IniText::parse(const QByteArray& bytes) {
    IniText result;
    const Decoded decoded = decode(bytes);
    result.encoding_ = decoded.encoding;
    result.writable_ = decoded.clean;
    const QString& text = decoded.text;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        result.lines_.push_back(classify(text.mid(start, end - start)));
        // CR LF counts as one break, a lone CR or LF as one each: "a\r\n\r\nb" gives a, an empty
        // line and b. A break at the very end adds no further line.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

// The result is empty for a text that is not writable, just as it can be for a file without lines,
// so writable() has to be asked first, as IniFile::update() does.
QByteArray IniText::serialize() const {
    if (!writable_)
        return {};
    QString out;
    for (const Line& line : lines_) {
        out += line.text;
        out += QLatin1String("\r\n");
    }
    return encode(out, encoding_);
}

int IniText::findSection(QStringView section, int* end) const {
    const int n = lineCount();
    for (int i = 0; i < n; ++i) {
        if (lines_[i].kind != Kind::Section ||
            lines_[i].name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        int j = i + 1;
        while (j < n && lines_[j].kind != Kind::Section)
            ++j;
        *end = j;
        return i;
    }
    return -1;
}

int IniText::findKey(int header, int end, QStringView key) const {
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && lines_[i].name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> IniText::value(QStringView section, QStringView key) const {
    int end = 0;
    const int header = findSection(section, &end);
    if (header < 0)
        return std::nullopt;
    const int at = findKey(header, end, key);
    if (at < 0)
        return std::nullopt;
    return lines_[at].value;
}

void IniText::setValue(const QString& section, const QString& key, const QString& value) {
    int end = 0;
    const int header = findSection(section, &end);
    if (header < 0) {
        lines_.push_back(classify(QLatin1Char('[') + section + QLatin1Char(']')));
        lines_.push_back(classify(key + QLatin1Char('=') + value));
        return;
    }
    if (const int at = findKey(header, end, key); at >= 0) {
        // Keeps the file's spelling of the name but not the blanks around '=': setting "width" to
        // 2 turns "Width = 1" into "Width=2". Classifying again keeps name and value in step with
        // the text.
        lines_[at] = classify(lines_[at].name + QLatin1Char('=') + value);
        return;
    }
    // After the section's last non-blank line, so the blank lines that part
    // it from the next section stay where they are.
    int insertAt = end;
    // With [A], x=1, an empty line and [B] at 0 to 3, `end` is 3 and a new key for A goes in at 2.
    // The bound at header + 1 keeps it below the header when the section is empty.
    while (insertAt > header + 1 && trimmed(lines_[insertAt - 1].text).isEmpty())
        --insertAt;
    lines_.insert(insertAt, classify(key + QLatin1Char('=') + value));
}

} // namespace settings
