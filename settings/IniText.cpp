#include "settings/IniText.h"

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
    const QString text = QString::fromLatin1(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        result.lines_.push_back(classify(text.mid(start, end - start)));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

QByteArray IniText::serialize() const {
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.text.toLatin1();
        out += "\r\n";
    }
    return out;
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
        lines_[at] = classify(lines_[at].name + QLatin1Char('=') + value);
        return;
    }
    // After the section's last non-blank line, so the blank lines that part
    // it from the next section stay where they are.
    int insertAt = end;
    while (insertAt > header + 1 && trimmed(lines_[insertAt - 1].text).isEmpty())
        --insertAt;
    lines_.insert(insertAt, classify(key + QLatin1Char('=') + value));
}

} // namespace settings
