/*
 * Picks one string out of a JSON or XML reply by first turning the path into a list of steps and
 * then following them through the parsed document. The step readers jsonSteps and xmlSteps return
 * nothing for a path they cannot read; the check functions turn that into a German message without
 * needing a reply, and the value functions borrow the same message. A value function ends with
 * either a value or an error set. No state is kept between calls.
 */
#include "save/ReplyPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace upload {

namespace {

// One step of a JSON path: a member by name or a list entry by number.
struct JsonStep {
    QString name;
    // The -1 marks a step by name, which is why jsonSteps refuses negative numbers in brackets.
    int index = -1; // a list entry when >= 0
};

// Reads from left to right: "files[0].url" gives name "files", entry 0, name "url". An empty path
// or "$" gives an empty list rather than nothing, and checkJsonPath refuses that separately.
std::optional<std::vector<JsonStep>> jsonSteps(const QString& path) {
    std::vector<JsonStep> steps;
    qsizetype i = 0;
    const qsizetype n = path.size();
    if (path.startsWith(QLatin1Char('$')))
        i = 1;
    // True while a name must follow. After "$" it starts false, so "$.data" is read but "$data" is
    // not.
    bool expectName = i == 0;
    while (i < n) {
        const QChar c = path[i];
        if (c == QLatin1Char('.')) {
            if (expectName)
                return std::nullopt; // "a..b", or a dot with nothing before it
            ++i;
            expectName = true;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = path.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return std::nullopt;
            const QString inside = path.mid(i + 1, close - i - 1).trimmed();
            // Quotes make the entry a name whatever it contains: ['0'] asks an object for member
            // "0", while [0] asks a list for its first entry.
            if (inside.size() >= 2 &&
                (inside.front() == QLatin1Char('\'') || inside.front() == QLatin1Char('"')) &&
                inside.back() == inside.front()) {
                steps.push_back({inside.mid(1, inside.size() - 2), -1});
            } else {
                bool ok = false;
                const int index = inside.toInt(&ok);
                if (!ok || index < 0)
                    return std::nullopt;
                steps.push_back({{}, index});
            }
            i = close + 1;
            expectName = false;
            continue;
        }
        if (!expectName)
            return std::nullopt;
        qsizetype end = i;
        while (end < n && path[end] != QLatin1Char('.') && path[end] != QLatin1Char('['))
            ++end;
        steps.push_back({path.mid(i, end - i), -1});
        i = end;
        expectName = false;
    }
    if (expectName && !steps.empty())
        return std::nullopt; // a trailing dot
    return steps;
}

// A small tree of the reply's elements; enough for the paths above.
struct XmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    // Only the characters directly inside this element, joined across its child elements; their
    // own text is not included.
    QString text;
    // Held by pointer so that a node stays at its address when this vector grows; xmlValue keeps
    // raw pointers to open elements.
    std::vector<std::unique_ptr<XmlNode>> children;
};

struct XmlStep {
    bool anyDepth = false; // "//"
    QString name;          // "*" for any element
    // With 0, collect keeps all matches and xmlValue takes the first at the very end, so a later
    // step can still succeed below the second match.
    int position = 0;      // 1-based; 0 for the first that matches
    bool attribute = false;
};

// Each round takes one "/" or "//" and the part up to the next slash. "/files/file[2]/url" gives
// three steps, the middle one with position 2.
std::optional<std::vector<XmlStep>> xmlSteps(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    std::vector<XmlStep> steps;
    qsizetype i = 0;
    while (i < path.size()) {
        XmlStep step;
        if (path.mid(i, 2) == QLatin1String("//")) {
            step.anyDepth = true;
            i += 2;
        } else if (path[i] == QLatin1Char('/')) {
            i += 1;
        } else {
            return std::nullopt;
        }
        qsizetype end = path.indexOf(QLatin1Char('/'), i);
        if (end < 0)
            end = path.size();
        QString part = path.mid(i, end - i);
        i = end;
        if (part == QLatin1String("text()"))
            continue; // the text is what is read anyway
        if (part.startsWith(QLatin1Char('@'))) {
            step.attribute = true;
            part = part.mid(1);
        }
        const qsizetype bracket = part.indexOf(QLatin1Char('['));
        if (bracket >= 0) {
            if (!part.endsWith(QLatin1Char(']')))
                return std::nullopt;
            bool ok = false;
            // For "file[1]" the bracket is at 4 and the size is 7, so one character from 5 on is
            // read: "1".
            step.position = part.mid(bracket + 1, part.size() - bracket - 2).toInt(&ok);
            if (!ok || step.position < 1)
                return std::nullopt;
            part = part.left(bracket);
        }
        // Refuses a path that ends in a slash, such as "/files/".
        if (part.isEmpty())
            return std::nullopt;
        step.name = part;
        steps.push_back(step);
    }
    for (std::size_t s = 0; s + 1 < steps.size(); ++s)
        if (steps[s].attribute)
            return std::nullopt; // an attribute has nothing below it
    if (steps.empty())
        return std::nullopt;
    return steps;
}

bool matches(const XmlNode& node, const XmlStep& step) {
    return step.name == QLatin1String("*") || node.name == step.name;
}

// Appends in document order, a parent before what lies below it. Positions count matching children
// of one parent and start again at each level, so "//file[1]" yields the first "file" of every
// parent that has one.
void collect(const XmlNode& parent, const XmlStep& step, std::vector<const XmlNode*>& out) {
    int seen = 0;
    for (const auto& child : parent.children) {
        if (matches(*child, step) && (step.position == 0 || ++seen == step.position))
            out.push_back(child.get());
        if (step.anyDepth)
            collect(*child, step, out);
    }
}

} // namespace

QString checkJsonPath(const QString& path) {
    const auto steps = jsonSteps(path);
    if (!steps || steps->empty())
        return QStringLiteral("„%1“ ist kein lesbarer JSON-Pfad").arg(path);
    return {};
}

QString checkXmlPath(const QString& path) {
    if (!xmlSteps(path))
        return QStringLiteral("„%1“ ist kein lesbarer XML-Pfad (etwa /dateien/datei[1]/url)")
            .arg(path);
    return {};
}

PathValue jsonValue(const QString& document, const QString& path) {
    PathValue result;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || json.isNull()) {
        result.error =
            QStringLiteral("die Antwort des Servers ist kein JSON (gesucht war „%1“)").arg(path);
        return result;
    }
    const auto steps = jsonSteps(path);
    if (!steps) {
        result.error = checkJsonPath(path);
        return result;
    }
    // If the path has no steps, this stays the whole object or list, which ends in the error
    // below.
    QJsonValue at = json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
    for (const JsonStep& step : *steps) {
        // Kind and presence are tested before each step, so a name asked of a list or an entry
        // past its end stops the walk as Undefined.
        if (step.index >= 0 ? !(at.isArray() && step.index < at.toArray().size())
                            : !(at.isObject() && at.toObject().contains(step.name))) {
            at = QJsonValue(QJsonValue::Undefined);
            break;
        }
        at = step.index >= 0 ? at.toArray().at(step.index) : at.toObject().value(step.name);
    }
    // 17 digits keep whole numbers such as ids exact and without an exponent: 123456789 stays
    // "123456789".
    if (at.isString())
        result.value = at.toString();
    else if (at.isDouble())
        result.value = QString::number(at.toDouble(), 'g', 17);
    else if (at.isBool())
        result.value = at.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        result.error =
            QStringLiteral("die Antwort des Servers enthält das Feld „%1“ nicht").arg(path);
    return result;
}

PathValue xmlValue(const QString& document, const QString& path) {
    PathValue result;
    const auto steps = xmlSteps(path);
    if (!steps) {
        result.error = checkXmlPath(path);
        return result;
    }
    // A nameless node above the document element, so that the first step finds that element as a
    // child like any other.
    XmlNode root;
    // The chain of elements not yet closed; the last one receives text and new children. The root
    // stays at the bottom, and characters are taken only above it.
    std::vector<XmlNode*> open{&root};
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            XmlNode* raw = node.get();
            open.back()->children.push_back(std::move(node));
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            open.pop_back();
        } else if (reader.isCharacters() && open.size() > 1) {
            open.back()->text += reader.text();
        }
    }
    // Tested after the whole document is read, so a reply cut off in the middle gives an error and
    // no value from its first half.
    if (reader.hasError() || root.children.empty()) {
        result.error =
            QStringLiteral("die Antwort des Servers ist kein XML (gesucht war „%1“)").arg(path);
        return result;
    }
    std::vector<const XmlNode*> current{&root};
    for (const XmlStep& step : *steps) {
        // An attribute is looked up on the elements reached so far, not on their children.
        // xmlSteps guarantees that this is the last step.
        if (step.attribute) {
            for (const XmlNode* node : current)
                if (node->attributes.hasAttribute(step.name)) {
                    result.value = node->attributes.value(step.name).toString();
                    return result;
                }
            current.clear();
            break;
        }
        std::vector<const XmlNode*> next;
        for (const XmlNode* node : current)
            collect(*node, step, next);
        current = std::move(next);
        if (current.empty())
            break;
    }
    // An element that is there but empty gives an empty string, which counts as a value.
    if (!current.empty() && current.front() != &root)
        result.value = current.front()->text.trimmed();
    else
        result.error = QStringLiteral("die Antwort des Servers enthält „%1“ nicht").arg(path);
    return result;
}

} // namespace upload
