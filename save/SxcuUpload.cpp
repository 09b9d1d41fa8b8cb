/*
 * Turns an upload definition and a picture file into one HTTP request, and the host's reply into
 * an image link and a deletion link. uploadByDefinition runs the steps in order: buildHostRequest
 * expands the request's templates and reads the file, sendToHost carries out the exchange, and
 * then readLinks, or refusalOf when sending failed, expands the templates that look at the reply.
 * Errors travel as German text in the result structs, and a non-empty one ends the run before the
 * next step.
 */
#include "save/SxcuUpload.h"

#include "base/Errors.h"
#include "save/MultipartBody.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrlQuery>

namespace upload {

namespace {

// Known picture suffixes are answered directly, in either letter case. Other names go to Qt's MIME
// database by extension alone; one it does not know gives application/octet-stream.
QByteArray contentTypeOf(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("bmp"))
        return "image/bmp";
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1();
}

// Every template of the request, expanded; the first that fails stops it.
struct Expander {
    TemplateInputs inputs;
    // Sticky: once set, later calls return an empty string without expanding. The first failure is
    // the one reported, and a caller can expand several texts before checking once.
    QString error;
    QString operator()(const QString& text) {
        if (!error.isEmpty())
            return {};
        const Expanded e = expandTemplate(text, inputs);
        if (!e.ok)
            error = e.error;
        return e.text;
    }
};

} // namespace

BuiltRequest buildHostRequest(const SxcuDefinition& definition, const QString& file,
                              const InstallSettings& install, const std::function<int(int)>& pick) {
    BuiltRequest built;
    HostRequest& r = built.request;
    Expander expand;
    expand.inputs.fileName = QFileInfo(file).fileName();
    expand.inputs.regexList = definition.regexList;
    expand.inputs.pick = pick;

    QUrl url(expand(definition.requestUrl));
    if (!definition.parameters.isEmpty()) {
        // Starts from the query the address already carries, so the parameters are added to it
        // rather than replacing it.
        QUrlQuery query(url);
        // Encoded by hand because QUrlQuery leaves a '+' as it is and many servers read that as a
        // space: the value a+b goes out as a%2Bb. The name is taken literally, the value is a
        // template.
        for (const auto& [name, value] : definition.parameters)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                               QString::fromUtf8(QUrl::toPercentEncoding(expand(value))));
        url.setQuery(query);
    }
    r.url = url.toString(QUrl::FullyEncoded);
    for (const auto& [name, value] : definition.headers)
        r.headers.append({name.toLatin1(), expand(value).toUtf8()});
    // Covers the address, parameters and headers together, before the file is opened.
    if (!expand.error.isEmpty()) {
        built.error = expand.error;
        return built;
    }
    // Checked again as sent: a choice in the address may lead elsewhere.
    if (const QString why = checkRequestAddress(r.url); !why.isEmpty()) {
        built.error = why;
        return built;
    }
    r.method = definition.method.toLatin1();
    // Replaces the TransferLimits part of the request alone; the address, headers and method set
    // above stay.
    static_cast<TransferLimits&>(r) = install;
    const QByteArray type = contentTypeOf(file);
    try {
        if (definition.body == SxcuDefinition::Body::Binary) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw bildfang::FileError(
                    QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (%2).")
                        .arg(file, f.errorString())
                        .toStdString());
            r.body = f.readAll();
            // Taken from the open handle rather than the path, so it describes the file that was
            // read even if another has taken its name since.
            built.sentFile = platform::identityOf(f.handle());
            // With 5000 bytes read and a size of 5200 the file changed around the read, and the
            // identity would not describe what is sent. It is dropped; the upload still goes
            // ahead.
            if (built.sentFile && built.sentFile->size != r.body.size())
                built.sentFile.reset();
            r.contentType = type;
        } else {
            MultipartBody body;
            for (const auto& [name, value] : definition.arguments)
                body.appendField(name, expand(value));
            built.sentFile =
                body.appendFile(definition.fileFormName, file, QString::fromLatin1(type));
            body.finish();
            r.body = body.bytes();
            r.contentType = body.contentTypeHeader().toLatin1();
        }
    } catch (const bildfang::Error& e) {
        built.error = QString::fromUtf8(e.what());
    }
    // The arguments were expanded after the first check. A failed one does not stop the loop
    // above, so the body may be complete but wrong; the error set here keeps it from being sent,
    // and takes precedence over a file error.
    if (!expand.error.isEmpty())
        built.error = expand.error;
    return built;
}

Links readLinks(const SxcuDefinition& definition, const HostReply& reply, const QString& file,
                const std::function<int(int)>& pick) {
    Links links;
    // A copy, since its body may be replaced by the Location header below; the templates then work
    // on that value as if it were the body. The inputs point at it, so it has to outlive both
    // expansions.
    HostReply read = reply;
    if (definition.replyIsLocation) {
        const std::optional<QString> location = reply.header(QStringLiteral("Location"));
        if (!location) {
            links.error = QStringLiteral("die Antwort des Servers hat keinen Header „Location“");
            return links;
        }
        read.body = *location;
    }
    TemplateInputs inputs;
    inputs.reply = &read;
    inputs.fileName = QFileInfo(file).fileName();
    inputs.regexList = definition.regexList;
    inputs.pick = pick;
    const Expanded link = expandTemplate(
        definition.url.isEmpty() ? QStringLiteral("{response}") : definition.url, inputs);
    if (!link.ok) {
        links.error = link.error;
        return links;
    }
    const QString found = link.text.trimmed();
    if (found.isEmpty()) {
        links.error = QStringLiteral("die Antwort des Servers enthält keinen Bildlink");
        return links;
    }
    if (!isWebLink(found)) {
        links.error = QStringLiteral("der Server nennt keine Webadresse als Bildlink");
        return links;
    }
    links.link = found;
    if (!definition.deletionUrl.isEmpty()) {
        const Expanded deletion = expandTemplate(definition.deletionUrl, inputs);
        if (deletion.ok && isWebLink(deletion.text.trimmed()))
            links.deletionLink = deletion.text.trimmed();
    }
    return links;
}

QString refusalOf(const SxcuDefinition& definition, const HostReply& reply, const QString& file,
                  const QString& error) {
    // Without a template, or with status 0, there is no host message to read and the plain error
    // stands. The same holds below when the expansion fails or yields only blanks.
    if (definition.errorMessage.isEmpty() || reply.status == 0)
        return error;
    TemplateInputs inputs;
    inputs.reply = &reply;
    inputs.fileName = QFileInfo(file).fileName();
    inputs.regexList = definition.regexList;
    const Expanded message = expandTemplate(definition.errorMessage, inputs);
    // Trimmed first, so leading blanks do not use up the 300 characters; the cut keeps a template
    // that catches a whole page from flooding the message.
    const QString said = message.text.trimmed().left(300);
    // The two-argument arg() fills both places in one pass, so a %1 inside the host's own text is
    // left as it is.
    return message.ok && !said.isEmpty() ? QStringLiteral("%1: „%2“").arg(error, said) : error;
}

// A host that took the picture but gave no readable link counts as a failure, and sentFile is
// passed on only with success. The cancel flag acts during sendToHost, not while the file is read.
DefinitionOutcome uploadByDefinition(const SxcuDefinition& definition, const QString& file,
                                     const InstallSettings& install,
                                     const std::atomic_bool& cancel) {
    DefinitionOutcome outcome;
    const BuiltRequest built = buildHostRequest(definition, file, install);
    if (!built.error.isEmpty()) {
        outcome.error = built.error;
        return outcome;
    }
    const HostOutcome sent = sendToHost(built.request, cancel);
    if (!sent.ok) {
        outcome.error = refusalOf(definition, sent.reply, file, sent.error);
        return outcome;
    }
    const Links links = readLinks(definition, sent.reply, file);
    if (!links.error.isEmpty()) {
        outcome.error = links.error;
        return outcome;
    }
    outcome.ok = true;
    outcome.link = links.link;
    outcome.deletionLink = links.deletionLink;
    outcome.sentFile = built.sentFile;
    return outcome;
}

} // namespace upload
