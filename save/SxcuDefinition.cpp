/*
 * Turns the JSON text of an .sxcu file into an upload definition, or into a German sentence saying
 * why it is refused. readSxcu parses the bytes and hands the root object to read, which fills the
 * definition field by field through small helpers. A helper that meets something unusable throws
 * Refused, and readSxcu catches it, so the first problem found decides the message and no
 * half-filled definition gets out. The regular expressions are read before the templates, since
 * each template check is given that list. The address checks outside the unnamed namespace use no
 * exceptions: an empty string means the address is accepted.
 */
#include "save/SxcuDefinition.h"

#include "save/ReplyTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace upload {

namespace {

// Thrown inside the reader only; carries the refusal.
struct Refused {
    // Goes unchanged into SxcuRead::refusal, so it has to be a message that stands on its own.
    QString why;
};

// The [[noreturn]] lets a function with a result, such as bodyOf, end in a refusal without a
// return after it.
[[noreturn]] void refuse(const QString& why) {
    throw Refused{why};
}

// A missing key, a JSON null and "" all come back as empty, so callers treat them alike; a number
// or an object under the key is refused and not converted.
QString text(const QJsonObject& root, const char* key) {
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        refuse(QStringLiteral("„%1“ ist kein Text").arg(QLatin1String(key)));
    return v.toString();
}

// Values may be written as numbers or true/false; they are sent as text.
NamedValues namedValues(const QJsonObject& root, const char* key) {
    NamedValues values;
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return values;
    // Only the list as a whole may be null or missing; a null inside it, as in {"a": null},
    // reaches the last branch below and is refused, as are nested lists and objects.
    if (!v.isObject())
        refuse(QStringLiteral("„%1“ ist keine Liste von Namen und Werten").arg(QLatin1String(key)));
    const QJsonObject object = v.toObject();
    // QJsonObject iterates sorted by key, so the values end up in that order and not in the order
    // of the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        // 17 significant digits are enough to tell any two doubles apart, and 'g' drops needless
        // zeros: 5 and 5.0 both become "5".
        QString valueText;
        if (value.isString())
            valueText = value.toString();
        else if (value.isDouble())
            valueText = QString::number(value.toDouble(), 'g', 17);
        else if (value.isBool())
            valueText = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            refuse(QStringLiteral("„%1“: der Wert von „%2“ ist kein Text")
                       .arg(QLatin1String(key), it.key()));
        values.append({it.key(), valueText});
    }
    return values;
}

// Only the values are checked as templates, not the names; checkTemplate answers with the reason,
// empty when there is none, and the first bad entry ends the reading.
void checkTemplates(const NamedValues& values, const char* key, const QStringList& regexList) {
    for (const auto& [name, value] : values)
        if (const QString why = checkTemplate(value, TemplatePlace::Request, regexList);
            !why.isEmpty())
            refuse(QStringLiteral("„%1“ (%2): %3").arg(QLatin1String(key), name, why));
}

// Same rule as checkTemplates, but for the Reply place: these texts are filled in from the host's
// answer, not before the request.
void checkReplyTemplate(const QString& value, const char* key, const QStringList& regexList) {
    if (const QString why = checkTemplate(value, TemplatePlace::Reply, regexList); !why.isEmpty())
        refuse(QStringLiteral("„%1“: %2").arg(QLatin1String(key), why));
}

// A header line is "Name: value": a name with a colon or a line break in it,
// or a value with a line break, would write headers of its own.
void checkHeaders(const NamedValues& headers) {
    // The + also refuses an empty name.
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    for (const auto& [name, value] : headers) {
        if (!token.match(name).hasMatch())
            refuse(QStringLiteral("„Headers“: „%1“ ist kein Header-Name").arg(name));
        // The JSON parser has already decoded escapes, so a \n written in the file is a real line
        // break by now and is found here.
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
            refuse(QStringLiteral("„Headers“: der Wert von „%1“ enthält einen Zeilenumbruch")
                       .arg(name));
    }
}

QString methodOf(const QJsonObject& root) {
    // RequestType counts only when RequestMethod is missing or empty. Trimming and upper case come
    // after that choice: " put " becomes PUT, while a RequestMethod of blanks alone ends up as
    // POST without a look at RequestType.
    QString method = text(root, "RequestMethod");
    if (method.isEmpty())
        method = text(root, "RequestType"); // the older files' name
    method = method.trimmed().toUpper();
    if (method.isEmpty())
        return QStringLiteral("POST");
    if (method != QLatin1String("POST") && method != QLatin1String("PUT"))
        refuse(QStringLiteral("RequestMethod „%1“ wird nicht unterstützt: ein Bild geht nur mit "
                              "POST oder PUT hinauf")
                   .arg(method));
    return method;
}

void checkDestination(const QJsonObject& root) {
    const QString destination = text(root, "DestinationType").trimmed();
    if (destination.isEmpty() || destination == QLatin1String("None"))
        return;
    // One fitting kind in the list is enough: "TextUploader, ImageUploader" passes through its
    // second entry once the blank is trimmed, "TextUploader" alone is refused. Unlike Body, the
    // comparison is case-sensitive.
    const QStringList kinds = destination.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& kind : kinds)
        if (kind.trimmed() == QLatin1String("ImageUploader") ||
            kind.trimmed() == QLatin1String("FileUploader"))
            return;
    refuse(QStringLiteral("DestinationType „%1“ nimmt keine Bilder an (ImageUploader oder "
                          "FileUploader fehlt)")
               .arg(destination));
}

SxcuDefinition::Body bodyOf(const QJsonObject& root, const QString& fileFormName) {
    const QString body = text(root, "Body").trimmed();
    if (body.isEmpty())
        return SxcuDefinition::Body::MultipartFormData; // the older files' only kind
    if (body.compare(QLatin1String("MultipartFormData"), Qt::CaseInsensitive) == 0)
        return SxcuDefinition::Body::MultipartFormData;
    if (body.compare(QLatin1String("Binary"), Qt::CaseInsensitive) == 0)
        return SxcuDefinition::Body::Binary;
    // Kinds that are recognised but carry no picture get a message naming the two that do;
    // anything else falls through to "ist unbekannt".
    const QStringList known{QStringLiteral("None"), QStringLiteral("FormURLEncoded"),
                            QStringLiteral("JSON"), QStringLiteral("XML")};
    for (const QString& k : known)
        if (body.compare(k, Qt::CaseInsensitive) == 0)
            refuse(QStringLiteral("Body „%1“ wird nicht unterstützt: so geht kein Bild mit; "
                                  "Bilder gehen mit MultipartFormData oder Binary")
                       .arg(body));
    Q_UNUSED(fileFormName);
    refuse(QStringLiteral("Body „%1“ ist unbekannt").arg(body));
}

SxcuDefinition read(const QJsonObject& root) {
    SxcuDefinition d;
    checkDestination(root);
    d.method = methodOf(root);

    const QJsonValue regexes = root.value(QLatin1String("RegexList"));
    if (!regexes.isUndefined() && !regexes.isNull()) {
        if (!regexes.isArray())
            refuse(QStringLiteral("„RegexList“ ist keine Liste"));
        for (const auto& r : regexes.toArray()) {
            if (!r.isString())
                refuse(QStringLiteral("„RegexList“ enthält etwas anderes als Text"));
            // Compiled only to test it; the definition keeps the text. An invalid expression is
            // refused here, before any template is checked against the list.
            const QRegularExpression re(r.toString());
            if (!re.isValid())
                refuse(QStringLiteral("„RegexList“: der Ausdruck „%1“ ist fehlerhaft (%2)")
                           .arg(r.toString(), re.errorString()));
            d.regexList << r.toString();
        }
    }

    d.requestUrl = text(root, "RequestURL").trimmed();
    if (d.requestUrl.isEmpty())
        refuse(QStringLiteral("„RequestURL“ fehlt"));
    // The template is checked first, so that the expansion below works on a text already accepted.
    if (const QString why = checkTemplate(d.requestUrl, TemplatePlace::Request, d.regexList);
        !why.isEmpty())
        refuse(QStringLiteral("„RequestURL“: %1").arg(why));
    // The address as it will be asked, with any choice in it taken.
    TemplateInputs sample;
    sample.fileName = QStringLiteral("Snippet.png");
    sample.pick = [](int) { return 0; };
    const Expanded address = expandTemplate(d.requestUrl, sample);
    if (const QString why = checkRequestAddress(address.text); !why.isEmpty())
        refuse(QStringLiteral("„RequestURL“: %1").arg(why));

    d.parameters = namedValues(root, "Parameters");
    d.headers = namedValues(root, "Headers");
    d.arguments = namedValues(root, "Arguments");
    checkTemplates(d.parameters, "Parameters", d.regexList);
    checkTemplates(d.headers, "Headers", d.regexList);
    checkTemplates(d.arguments, "Arguments", d.regexList);
    checkHeaders(d.headers);

    // Read before the body kind but required only for a multipart form, where the picture needs a
    // field name; a Binary definition passes without it.
    d.fileFormName = text(root, "FileFormName").trimmed();
    d.body = bodyOf(root, d.fileFormName);
    if (d.body == SxcuDefinition::Body::MultipartFormData && d.fileFormName.isEmpty())
        refuse(QStringLiteral("„FileFormName“ fehlt: ohne ihn hat das Bild keinen Platz im "
                              "Formular"));

    const QString responseType = text(root, "ResponseType").trimmed();
    // Text and a missing ResponseType both leave replyIsLocation at its default.
    if (responseType.compare(QLatin1String("LocationHeader"), Qt::CaseInsensitive) == 0)
        d.replyIsLocation = true;
    else if (!responseType.isEmpty() &&
             responseType.compare(QLatin1String("Text"), Qt::CaseInsensitive) != 0)
        refuse(QStringLiteral("ResponseType „%1“ wird nicht unterstützt: Bildfang folgt keiner "
                              "Weiterleitung; der Link kann aber mit {header:Location} gelesen "
                              "werden")
                   .arg(responseType));

    // All four are optional here; a missing one is passed to the check as an empty template.
    d.url = text(root, "URL").trimmed();
    d.thumbnailUrl = text(root, "ThumbnailURL").trimmed();
    d.deletionUrl = text(root, "DeletionURL").trimmed();
    d.errorMessage = text(root, "ErrorMessage").trimmed();
    checkReplyTemplate(d.url, "URL", d.regexList);
    checkReplyTemplate(d.thumbnailUrl, "ThumbnailURL", d.regexList);
    checkReplyTemplate(d.deletionUrl, "DeletionURL", d.regexList);
    checkReplyTemplate(d.errorMessage, "ErrorMessage", d.regexList);

    // Without a name the format takes the host's.
    d.name = text(root, "Name").trimmed();
    if (d.name.isEmpty())
        d.name = QUrl(address.text).host();
    if (d.name.contains(QLatin1Char('/')) || d.name.contains(QChar(0)) ||
        d.name.contains(QLatin1Char('\n')) || d.name.contains(QLatin1Char('\r')))
        refuse(QStringLiteral("„Name“ enthält einen Schrägstrich oder Zeilenumbruch"));
    return d;
}

} // namespace

bool isLoopbackHttp(const QString& url) {
    const QUrl u(url);
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    // QUrl gives an IPv6 host without its brackets, hence the bare "::1".
    const QString host = u.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four plain numbers.
    static const QRegularExpression loopback(
        QStringLiteral("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = loopback.match(host);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

QString checkRequestAddress(const QString& url) {
    // Strict mode refuses what the default mode would quietly repair, such as a blank in the path.
    // An address without a host is refused as well.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        // Without its query and user part: a token may stand there.
        return QStringLiteral("„%1“ ist keine Webadresse")
            .arg(QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString());
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return {};
    if (isLoopbackHttp(url))
        return {};
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("unverschlüsseltes http:// geht nur zu diesem Rechner (127.0.0.1, "
                              "localhost); sonst nur https://");
    return QStringLiteral("„%1“: nur https:// wird unterstützt").arg(u.scheme());
}

SxcuRead readSxcu(const QByteArray& bytes) {
    SxcuRead result;
    QJsonParseError error{};
    // Some files start with a byte order mark; the JSON parser does not skip it.
    QByteArray content = bytes;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    // With a byte order mark removed, the offset in the error message counts from the byte after
    // it.
    const QJsonDocument json = QJsonDocument::fromJson(content, &error);
    // Valid JSON can still be the wrong shape: "[1]" parses without error but is a list, and gets
    // the second message.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        result.refusal =
            error.error != QJsonParseError::NoError
                ? QStringLiteral("keine .sxcu-Datei: kein gültiges JSON (%1 an Stelle %2)")
                      .arg(error.errorString())
                      .arg(error.offset)
                : QStringLiteral("keine .sxcu-Datei: kein JSON-Objekt");
        return result;
    }
    try {
        // The assignment happens only if read returns; after a refusal the definition keeps its
        // initial state and refusal holds the reason. Exceptions other than Refused pass on to the
        // caller.
        result.definition = read(json.object());
    } catch (const Refused& refused) {
        result.refusal = refused.why;
    }
    return result;
}

} // namespace upload
