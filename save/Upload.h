#pragma once
// Sending a saved picture to the image host: the request (a multipart body
// with the API key, the reply format and the file) and the link cut out of
// the host's JSON reply. postUpload blocks and touches no window, so it runs
// on a worker thread; the save window handles its outcome.
#include "platform/posix/FileIdentity.h"
#include "save/ReplyTemplate.h"
#include "settings/TransferLimits.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <optional>

namespace upload {

struct Request : TransferLimits {
    QString host; // may carry a port: "127.0.0.1:8443"
    QString path; // "/upload_api.php"
    QString apiKey;
    QString file;
    QString type; // "bmp", "jpg" or "png"
};

struct Outcome {
    bool ok = false;
    QString reply; // the reply body, decoded by its declared character set
    QString error; // for the user; never contains the API key
    // The file whose bytes were sent, as it was when they were read: only
    // that file may go once the host has it.
    std::optional<platform::FileIdentity> sentFile;
};

// The TLS library a libcurl build carries; each reports the certificate
// check's result in its own terms.
enum class TlsBackend { OpenSsl, GnuTls, Nss, Other };
// From curl_version_info's ssl_version: "OpenSSL/3.0.11", "GnuTLS/3.7.9",
// "NSS/3.87"; a build with several names the unused ones in brackets.
TlsBackend tlsBackendOf(const char* sslVersion);

// The link of the reply: from the first character after `"image_link":"` up
// to and including the type's three letters before `","image`; empty when
// either marker is missing or they are in the wrong order. Backslashes go,
// so escaped slashes become plain ones.
QString extractImageLink(const QString& reply, const QString& type);
// Removes every occurrence of each of `chars`.
QString RemoveChars(QString text, const QString& chars);
// Only web addresses are handed to the browser; a reply cannot make us open
// a local file or run a scheme handler.
bool isWebLink(const QString& link);

// Why a transfer failed, for the user: a German cause, then curl's own
// words in brackets. `osError` is the errno of a failed connect, and
// `verifyResult` the certificate check's result as `backend` reports it. A
// refused certificate is said to be for another name only where the result
// says so; when in doubt it is "not trusted", never the wrong cause.
QString describeTransferFailure(int curlCode, long osError, long verifyResult, TlsBackend backend,
                                const QString& raw, int totalTimeoutSeconds);

// A request to a host the user chose (an upload definition): any address
// the definition's check let through, its method, headers and body. Sent
// with the same care as the built-in one; a 3xx reply is an answer, not
// followed, so its Location can be read.
struct HostRequest : TransferLimits {
    QByteArray method = "POST";                   // "POST" or "PUT"
    QString url;                                  // https://, or http:// to this machine only
    QList<QPair<QByteArray, QByteArray>> headers; // besides Content-Type; never logged
    QByteArray contentType;
    QByteArray body;
};

struct HostOutcome {
    bool ok = false;
    HostReply reply; // also after an error status, for the host's own message
    QString error;   // for the user; never a header value or argument
};

HostOutcome sendToHost(const HostRequest& request, const std::atomic_bool& cancel);

// Builds the body, posts it over HTTPS (certificate and host name checked,
// HTTPS only, no redirects) and returns the reply, or why it failed: no key,
// unreadable file, no connection, TLS failure, an HTTP error status, a
// stalled, overdue or oversized reply. `cancel` aborts the transfer when set.
Outcome postUpload(const Request& request, const std::atomic_bool& cancel);

} // namespace upload
