/*
 * Turns a target's name into a choice of host, sends a file there and gives both kinds of host the
 * same result type. chooseTarget returns a definition, an error, or neither, and uploadFile
 * branches on exactly that: an error goes straight back, no definition means the installation's
 * host, anything else runs the definition. Nothing is kept between the calls, so the caller
 * carries the ChosenTarget from one to the other. Recording is a separate step that uploadFile
 * does not take.
 */
#include "save/UploadChoice.h"

#include "save/SxcuUpload.h"
#include "save/Upload.h"
#include "save/UploadLog.h"

#include <QDateTime>
#include <QFileInfo>

namespace upload {

Request builtInRequest(const InstallSettings& install, const QString& file, const QString& type) {
    Request request;
    request.host = install.uploadHost;
    request.path = install.uploadPath;
    request.apiKey = install.apiKey;
    // Assigning through the base reference copies just the limits, so a limit added to
    // TransferLimits reaches the request without a change here.
    static_cast<TransferLimits&>(request) = install;
    request.file = file;
    request.type = type;
    return request;
}

namespace {

// The built-in host's reply names the link by the picture's type.
QString typeOf(const QString& file) {
    // Only the last suffix counts, in lower case: "a.b.PNG" gives "png", "x.jpeg" gives "jpg", and
    // "x.gif" gives an empty string, which the caller refuses before anything is sent.
    QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
        suffix == QLatin1String("bmp"))
        return suffix;
    return {};
}

UploadResult uploadToBuiltInHost(const QString& file, const InstallSettings& install,
                                 const std::atomic_bool& cancel) {
    UploadResult result;
    const Request request = builtInRequest(install, file, typeOf(file));
    if (request.type.isEmpty()) {
        result.error = QStringLiteral("„%1“ ist kein Bild, das %2 annimmt (.png, .jpg, .bmp)")
                           .arg(QFileInfo(file).fileName(), install.uploadHost);
        return result;
    }
    const Outcome sent = postUpload(request, cancel);
    if (!sent.ok) {
        result.error = sent.error;
        return result;
    }
    const QString link = extractImageLink(sent.reply, request.type);
    // Both refusals leave ok false and the link empty, although the transfer itself succeeded.
    if (link.isEmpty())
        result.error = QStringLiteral("die Antwort des Servers enthält keinen Bildlink");
    else if (!isWebLink(link))
        result.error = QStringLiteral("der Server nennt keine Webadresse als Bildlink");
    else {
        result.ok = true;
        result.link = link;
        result.sentFile = sent.sentFile;
    }
    return result;
}

} // namespace

QString builtInTargetName(const InstallSettings& install) {
    return install.uploadHost;
}

ChosenTarget chooseTarget(const QString& name, const InstallSettings& install) {
    ChosenTarget chosen;
    if (name.isEmpty())
        return chosen;
    // Definitions are asked first, so one bearing the built-in host's name takes its place.
    chosen.definition = findTarget(name);
    if (!chosen.definition && name != builtInTargetName(install))
        chosen.error = QStringLiteral("das Upload-Ziel „%1“ gibt es nicht (mehr)").arg(name);
    return chosen;
}

UploadResult uploadFile(const ChosenTarget& target, const QString& file,
                        const InstallSettings& install, const std::atomic_bool& cancel) {
    if (!target.error.isEmpty())
        return {false, {}, {}, target.error, std::nullopt};
    if (!target.definition)
        return uploadToBuiltInHost(file, install, cancel);
    const DefinitionOutcome sent =
        uploadByDefinition(target.definition->definition, file, install, cancel);
    return {sent.ok, sent.link, sent.deletionLink, sent.error, sent.sentFile};
}

bool recordUpload(const QString& file, const QString& link, const QString& deletionLink) {
    return appendUploadRecord(
        uploadLogFile(),
        {QDateTime::currentDateTimeUtc(), QFileInfo(file).absoluteFilePath(), link, deletionLink});
}

} // namespace upload
