#pragma once
// An upload target described in the widely shared .sxcu format (a small JSON
// document): where the picture goes, how it is sent and how the link is read
// from the reply. Reading one checks everything a later upload will need, so
// a definition that uses something we cannot do is refused now, naming it,
// rather than accepted and failing at its first upload.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace upload {

using NamedValues = QList<QPair<QString, QString>>;

struct SxcuDefinition {
    enum class Body {
        MultipartFormData, // the arguments as fields, then the file under FileFormName
        Binary,            // the file's bytes alone
    };

    QString name;
    QString method; // "POST" or "PUT"
    QString requestUrl;
    NamedValues parameters; // added to the address as its query
    NamedValues headers;    // may hold tokens: never logged or shown
    Body body = Body::MultipartFormData;
    NamedValues arguments; // may hold tokens: never logged or shown
    QString fileFormName;
    // Templates over the reply (see ReplyTemplate.h). An empty URL is the
    // whole reply, as the format has it.
    QString url;
    QString thumbnailUrl;
    QString deletionUrl;
    QString errorMessage;
    QStringList regexList; // the older files' expressions, used as $regex:n$
    // The older files' "ResponseType": "LocationHeader": the reply is the
    // Location header rather than the body.
    bool replyIsLocation = false;
};

struct SxcuRead {
    std::optional<SxcuDefinition> definition;
    QString refusal; // German, naming the field and what is wrong, when refused
};

SxcuRead readSxcu(const QByteArray& bytes);

// Why a request address may not be used; empty when it may. HTTPS always;
// plain http:// only to this machine (127.0.0.0/8, ::1, localhost), where
// nothing crosses a network.
QString checkRequestAddress(const QString& url);
bool isLoopbackHttp(const QString& url);

} // namespace upload
