/*
 * Splits a template into literal pieces and placeholders, then either checks the placeholders or
 * replaces them with their values. parse settles escapes, delimiters and argument splitting, and
 * checkPiece holds the rules for one placeholder. checkTemplate and expandTemplate both go through
 * these two, so a broken template gets the same message when it is checked and when it is used,
 * given the same place and expression list. The first error ends the work and drops the text built
 * so far.
 */
#include "save/ReplyTemplate.h"

#include "save/ReplyPaths.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <vector>

namespace upload {

namespace {

// Names the format knows. What is not among them stays plain text, so a
// JSON text such as {"a":1} is no placeholder.
const QStringList& supportedNames() {
    // Lower case, because parse lowers a name before looking it up. A name added here also needs a
    // branch in expandTemplate, and an entry in needsReply if it reads the reply.
    static const QStringList names{
        QStringLiteral("response"), QStringLiteral("responseurl"), QStringLiteral("header"),
        QStringLiteral("json"),     QStringLiteral("xml"),         QStringLiteral("regex"),
        QStringLiteral("filename"), QStringLiteral("random"),      QStringLiteral("rnd"),
        QStringLiteral("base64"),   QStringLiteral("input")};
    return names;
}

// Known to the format, but they ask the user while uploading, or stand for
// the link of an earlier step that a picture upload does not have.
const QStringList& unsupportedNames() {
    // Recognised all the same, so that checkPiece can refuse them by name instead of letting them
    // through as plain text.
    static const QStringList names{QStringLiteral("inputbox"), QStringLiteral("prompt"),
                                   QStringLiteral("select"), QStringLiteral("outputurl")};
    return names;
}

// The branches of expandTemplate for these names use the reply pointer without testing it, so a
// name missing here would reach them with a null pointer.
bool needsReply(const QString& name) {
    return name == QLatin1String("response") || name == QLatin1String("responseurl") ||
           name == QLatin1String("header") || name == QLatin1String("json") ||
           name == QLatin1String("xml") || name == QLatin1String("regex");
}

// A backslash before any other character stays as it is, so "\d" in an expression needs no
// doubling.
bool isEscapable(QChar c) {
    return c == QLatin1Char('$') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
           c == QLatin1Char('|') || c == QLatin1Char('\\');
}

struct Piece {
    QString literal;  // when name is empty
    QString name;     // lower case
    // "{random}" leaves this empty, whereas "{random:}" gives one empty argument.
    QStringList args; // split at unescaped '|'
    // Used for base64, where a bar belongs to the text: "{base64:a|b}" encodes all three
    // characters.
    QString rawArgs;  // the argument text with escapes resolved, unsplit
    QString written;  // as it stood in the template, for messages
};

struct Parsed {
    std::vector<Piece> pieces;
    QString error;
};

// "a{json:x}b" becomes the literal "a", the placeholder json with argument "x", and the literal
// "b". Text that only resembles a placeholder stays literal; an error arises only after a known
// name and a colon.
Parsed parse(const QString& text) {
    Parsed parsed;
    QString literal;
    // Has to run before a placeholder is added, or the text in front of it would end up behind it.
    const auto flush = [&] {
        if (!literal.isEmpty())
            parsed.pieces.push_back({literal, {}, {}, {}, {}});
        literal.clear();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < n && isEscapable(text[i + 1])) {
            literal += text[i + 1];
            i += 2;
            continue;
        }
        if (c != QLatin1Char('{') && c != QLatin1Char('$')) {
            literal += c;
            ++i;
            continue;
        }
        const QChar close = c == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char('$');
        qsizetype end = i + 1;
        // A name is letters, with digits allowed after the first one, so "$5" finds an empty name
        // and stays text.
        while (end < n && (text[end].isLetter() || (end > i + 1 && text[end].isDigit())))
            ++end;
        const QString name = text.mid(i + 1, end - i - 1).toLower();
        const bool known = supportedNames().contains(name) || unsupportedNames().contains(name);
        // Only the opening character is consumed, so a placeholder may begin right after it:
        // "{{json:a}" is a literal "{" followed by a placeholder.
        if (!known || end >= n || (text[end] != close && text[end] != QLatin1Char(':'))) {
            literal += c;
            ++i;
            continue;
        }
        Piece piece;
        piece.name = name;
        qsizetype j = end;
        if (text[j] == QLatin1Char(':')) {
            ++j;
            QString arg;
            bool closed = false;
            while (j < n) {
                const QChar a = text[j];
                // Tested before the closing character and the bar, so that escaped ones do not end
                // or split the argument. A counted repeat in a brace placeholder is written
                // "\d\{3\}" and arrives as "\d{3}".
                if (a == QLatin1Char('\\') && j + 1 < n && isEscapable(text[j + 1])) {
                    // An escaped bar stays in its argument; a regex keeps its
                    // own backslash before it.
                    if (text[j + 1] == QLatin1Char('|') && name == QLatin1String("regex"))
                        arg += QLatin1Char('\\');
                    arg += text[j + 1];
                    piece.rawArgs += text[j + 1];
                    j += 2;
                    continue;
                }
                if (a == close) {
                    closed = true;
                    break;
                }
                // Applies to the brace form only; between dollar signs a brace is ordinary text.
                if (a == QLatin1Char('{') && close == QLatin1Char('}')) {
                    parsed.error = QStringLiteral("„%1“: Platzhalter in Platzhaltern werden nicht "
                                                  "unterstützt")
                                       .arg(text.mid(i));
                    return parsed;
                }
                if (a == QLatin1Char('|')) {
                    piece.args << arg;
                    arg.clear();
                } else {
                    arg += a;
                }
                piece.rawArgs += a;
                ++j;
            }
            if (!closed) {
                parsed.error =
                    QStringLiteral("der Platzhalter „%1“ ist nicht geschlossen").arg(text.mid(i));
                return parsed;
            }
            // The last argument has no bar after it and is added here.
            piece.args << arg;
        }
        // With or without arguments, j now stands on the closing character, which belongs to the
        // placeholder and is skipped below.
        piece.written = text.mid(i, j - i + 1);
        flush();
        parsed.pieces.push_back(piece);
        i = j + 1;
    }
    flush();
    return parsed;
}

// The old files' "$regex:2|1$" or "$regex:2,1$": the second entry of the
// list, its first group. Otherwise the expression is written in place.
struct RegexUse {
    QString pattern;
    QString group; // empty: the whole match
    QString error;
};

// "$regex:2|1$" arrives as the arguments "2" and "1", "$regex:2,1$" as the single argument "2,1";
// both mean entry 2, group 1. With an empty list a number is not a reference but the expression
// itself.
RegexUse regexUse(const Piece& piece, const QStringList& regexList) {
    RegexUse use;
    const QString first = piece.args.value(0);
    static const QRegularExpression listForm(QStringLiteral("^(\\d+)(?:,(\\w+))?$"));
    const QRegularExpressionMatch m = listForm.match(first);
    if (m.hasMatch() && !regexList.isEmpty()) {
        const int index = m.captured(1).toInt();
        // Entries count from 1. A number too large for an int is converted to 0 and is refused
        // here as well.
        if (index < 1 || index > regexList.size()) {
            use.error = QStringLiteral("„%1“: die Liste RegexList hat keinen Eintrag %2")
                            .arg(piece.written)
                            .arg(index);
            return use;
        }
        use.pattern = regexList[index - 1];
        use.group = m.captured(2).isEmpty() ? piece.args.value(1) : m.captured(2);
    } else {
        use.pattern = first;
        use.group = piece.args.value(1);
    }
    // Compiled here only to test it; expandTemplate compiles it again for the match.
    if (use.pattern.isEmpty())
        use.error = QStringLiteral("„%1“ nennt keinen Ausdruck").arg(piece.written);
    else if (const QRegularExpression re(use.pattern); !re.isValid())
        use.error = QStringLiteral("„%1“: der Ausdruck ist fehlerhaft (%2)")
                        .arg(piece.written, re.errorString());
    return use;
}

// The order decides the message: a reply placeholder in a request is reported for its place, even
// if its path is broken too. Literal pieces are skipped by the callers.
QString checkPiece(const Piece& piece, TemplatePlace place, const QStringList& regexList) {
    if (unsupportedNames().contains(piece.name))
        return QStringLiteral("der Platzhalter „%1“ wird nicht unterstützt").arg(piece.written);
    if (place == TemplatePlace::Request && needsReply(piece.name))
        return QStringLiteral("der Platzhalter „%1“ liest die Antwort und geht nur in URL, "
                              "ThumbnailURL, DeletionURL und ErrorMessage")
            .arg(piece.written);
    const QString arg = piece.args.value(0);
    if (piece.name == QLatin1String("json"))
        return checkJsonPath(arg);
    if (piece.name == QLatin1String("xml"))
        return checkXmlPath(arg);
    if (piece.name == QLatin1String("regex"))
        return regexUse(piece, regexList).error;
    if (piece.name == QLatin1String("header") && arg.trimmed().isEmpty())
        return QStringLiteral("„%1“ nennt keinen Header").arg(piece.written);
    if ((piece.name == QLatin1String("random") || piece.name == QLatin1String("rnd")) &&
        piece.args.isEmpty())
        return QStringLiteral("„%1“ nennt keine Auswahl").arg(piece.written);
    return {};
}

Expanded fail(const QString& error) {
    return {false, {}, error};
}

} // namespace

// Spaces around the name asked for are ignored. A header that is absent gives nothing, one without
// content an empty value, and expandTemplate fails only on the first.
std::optional<QString> HostReply::header(const QString& name) const {
    const QByteArray wanted = name.trimmed().toLatin1().toLower();
    for (const auto& [key, value] : headers)
        if (key.toLower() == wanted)
            return QString::fromLatin1(value);
    return std::nullopt;
}

QString checkTemplate(const QString& text, TemplatePlace place, const QStringList& regexList) {
    const Parsed parsed = parse(text);
    if (!parsed.error.isEmpty())
        return parsed.error;
    for (const Piece& piece : parsed.pieces)
        if (!piece.name.isEmpty())
            if (QString why = checkPiece(piece, place, regexList); !why.isEmpty())
                return why;
    return {};
}

Expanded expandTemplate(const QString& text, const TemplateInputs& inputs) {
    const Parsed parsed = parse(text);
    if (!parsed.error.isEmpty())
        return fail(parsed.error);
    QString out;
    for (const Piece& piece : parsed.pieces) {
        if (piece.name.isEmpty()) {
            out += piece.literal;
            continue;
        }
        // Without a reply the place is Request, and checkPiece then refuses each placeholder that
        // reads one; this is what allows the branches below to use the pointer untested.
        const TemplatePlace place = inputs.reply ? TemplatePlace::Reply : TemplatePlace::Request;
        if (QString why = checkPiece(piece, place, inputs.regexList); !why.isEmpty())
            return fail(why);
        const HostReply* reply = inputs.reply;
        const QString arg = piece.args.value(0);
        if (piece.name == QLatin1String("response")) {
            out += reply->body.trimmed();
        } else if (piece.name == QLatin1String("responseurl")) {
            out += reply->url;
        } else if (piece.name == QLatin1String("header")) {
            const std::optional<QString> value = reply->header(arg);
            if (!value)
                return fail(QStringLiteral("die Antwort des Servers hat keinen Header „%1“")
                                .arg(arg.trimmed()));
            out += value->trimmed();
        } else if (piece.name == QLatin1String("json")) {
            const PathValue v = jsonValue(reply->body, arg);
            if (!v.value)
                return fail(v.error);
            out += *v.value;
        } else if (piece.name == QLatin1String("xml")) {
            const PathValue v = xmlValue(reply->body, arg);
            if (!v.value)
                return fail(v.error);
            out += *v.value;
        } else if (piece.name == QLatin1String("regex")) {
            const RegexUse use = regexUse(piece, inputs.regexList);
            const QRegularExpressionMatch m = QRegularExpression(use.pattern).match(reply->body);
            bool numbered = false;
            const int group = use.group.toInt(&numbered);
            // No group means the whole match, a number a group by position, and other text a group
            // by name.
            const QString found = !m.hasMatch()         ? QString()
                                  : use.group.isEmpty() ? m.captured(0)
                                  : numbered            ? m.captured(group)
                                                        : m.captured(use.group);
            // Null rather than empty is the test: a group that matched an empty string is a valid
            // result, one that took no part in the match is not.
            if (found.isNull())
                return fail(QStringLiteral("der Ausdruck „%1“ findet nichts in der Antwort des "
                                           "Servers")
                                .arg(use.pattern));
            out += found;
        } else if (piece.name == QLatin1String("input")) {
            // The text a text uploader sends; a picture has none, as in the
            // format's own program, where such a field goes empty.
        } else if (piece.name == QLatin1String("filename")) {
            out += inputs.fileName;
        } else if (piece.name == QLatin1String("random") || piece.name == QLatin1String("rnd")) {
            // At least 1, since checkPiece refuses a choice without arguments. The pick function
            // has to return 0 to count - 1; outside that range the result is an empty text.
            const int count = static_cast<int>(piece.args.size());
            const int chosen =
                inputs.pick ? inputs.pick(count) : QRandomGenerator::global()->bounded(count);
            out += piece.args.value(chosen);
        } else if (piece.name == QLatin1String("base64")) {
            // The text is encoded as UTF-8 first, so umlauts become two bytes each before the
            // Base64 step.
            out += QString::fromLatin1(piece.rawArgs.toUtf8().toBase64());
        }
    }
    return {true, out, {}};
}

} // namespace upload
