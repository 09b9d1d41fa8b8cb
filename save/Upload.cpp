/*
 * Sends one HTTP request through libcurl and puts failures into German words. postUpload, for the
 * built-in host, and sendToHost, for a request made from a definition, each fill an Exchange and
 * pass it to perform, which sets up curl and blocks until the transfer ends. Meanwhile curl calls
 * back into onBody, onHeader, onProgress and onSslContext; a shared Transfer records why a
 * callback stopped the exchange, and perform reads it when curl reports a failure. Judging the
 * HTTP status is left to the two callers, which accept different ranges.
 */
#include "save/Upload.h"

#include "base/Errors.h"
#include "save/CurlLibrary.h"
#include "save/MultipartBody.h"
#include "save/TargetPath.h"
#include "save/TlsLibraries.h"

#include <QStringDecoder>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace upload {

namespace {

// A reply this large is no link; stop reading rather than fill the memory.
constexpr std::size_t kMaxReply = 1 << 20;

// Lives on perform's stack. Curl holds its address as callback data, so it has to stay in place
// until easy_perform returns.
struct Transfer {
    QByteArray reply;
    QByteArray contentType;
    const std::atomic_bool* cancel = nullptr;
    QByteArray extraCaFile;
    // Set before the transfer is stopped, because curl itself would report no more than a write
    // error.
    bool tooLarge = false;
    bool caFailed = false;
};

// Curl delivers the reply in pieces, one call each; returning fewer bytes than were given makes it
// stop. The limit is tested before appending: with 1,048,000 bytes held, a piece of 576 still fits
// and one of 577 ends the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t->reply.size() + bytes > kMaxReply) {
        t->tooLarge = true;
        return 0;
    }
    t->reply.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// Curl calls this again and again while it works, also when no data moves. A non-zero result ends
// the transfer with CURLE_ABORTED_BY_CALLBACK, which perform reports as "abgebrochen".
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

// Adds the installation's own authority to the store libcurl has already
// filled from the system, so both are trusted.
CURLcode onSslContext(CURL*, void* sslContext, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const LoadedSsl* ssl = loadedSsl();
    X509_STORE* store = ssl ? ssl->certStore(static_cast<SSL_CTX*>(sslContext)) : nullptr;
    // X509_STORE_load_file gives a positive count on success. Returning an error makes curl give
    // up the connection instead of going on without the configured authority.
    if (!store || ssl->loadFile(store, t->extraCaFile.constData()) != 1) {
        t->caFailed = true;
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

QString decodeReply(const QByteArray& body, const QByteArray& contentType) {
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        // The lower-case copy served the search alone; the name is cut from the original, 8 being
        // the length of "charset=". From text/html; Charset="ISO-8859-1"; x=1 this leaves
        // ISO-8859-1. A name the decoder does not know falls through to UTF-8.
        QByteArray name = contentType.mid(at + 8);
        name = name.left(name.indexOf(';') < 0 ? name.size() : name.indexOf(';')).trimmed();
        name.replace('"', "");
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body); // JSON's own default
}

} // namespace

QString RemoveChars(QString text, const QString& chars) {
    for (const QChar c : chars)
        text.remove(c);
    return text;
}

// Looks for fixed neighbours in the text rather than parsing JSON: the key with its colon, and the
// type followed directly by a quote, a comma and the start of the next key. Blanks between them,
// or another order of keys, give an empty result.
QString extractImageLink(const QString& reply, const QString& type) {
    const qsizetype p1 = reply.indexOf(QStringLiteral("\"image_link\":"));
    const qsizetype p2 = reply.indexOf(type + QStringLiteral("\",\"image"));
    if (p1 < 0 || p2 < 0)
        return {};
    // 14 skips the 13 characters of the key with its colon and the opening quote; the 3 below
    // takes in a three-letter type. In {"image_link":"a\/b.png","image with type png, p1 is 1,
    // start 15 and p2 20, so the length is 8 and a\/b.png becomes a/b.png.
    const qsizetype start = p1 + 14;
    const qsizetype length = (p2 + 3) - start;
    // A type match that lies before the link makes the length zero or negative.
    if (length <= 0 || start >= reply.size())
        return {};
    return RemoveChars(reply.mid(start, length), QStringLiteral("\\"));
}

TlsBackend tlsBackendOf(const char* sslVersion) {
    if (!sslVersion)
        return TlsBackend::Other;
    // The first name outside brackets is the one in use.
    for (const QByteArray& word : QByteArray(sslVersion).split(' ')) {
        if (word.isEmpty() || word.startsWith('('))
            continue;
        // The version after the slash is dropped. The OpenSSL relatives are put together because
        // onlyTheNameFailed reads their verify results with the same X509 codes.
        const qsizetype slash = word.indexOf('/');
        const QByteArray name = (slash < 0 ? word : word.left(slash)).toLower();
        if (name == "openssl" || name == "libressl" || name == "boringssl" || name == "quictls" ||
            name == "aws-lc")
            return TlsBackend::OpenSsl;
        if (name == "gnutls")
            return TlsBackend::GnuTls;
        if (name == "nss")
            return TlsBackend::Nss;
        // The first name in use decides, so an unknown one ends the search even if more words
        // follow.
        return TlsBackend::Other;
    }
    return TlsBackend::Other;
}

namespace {

// Whether a refused certificate was refused for its name alone.
bool onlyTheNameFailed(long verifyResult, TlsBackend backend) {
    switch (backend) {
    case TlsBackend::OpenSsl:
        // A chain that fails has its own X509_V_ERR code from the handshake;
        // the host name is checked after it, with no code of its own (0, or
        // 1 "unspecified", depending on the version) or with its own.
        return verifyResult == X509_V_OK || verifyResult == X509_V_ERR_UNSPECIFIED ||
               verifyResult == X509_V_ERR_HOSTNAME_MISMATCH;
    case TlsBackend::GnuTls:
        // The chain's status bits; none set means the chain passed and the
        // name was checked on its own afterwards.
        return verifyResult == 0;
    case TlsBackend::Nss: {
        // NSS's own error code: SSL_ERROR_BAD_CERT_DOMAIN.
        constexpr long kBadCertDomain = -12276;
        return verifyResult == kBadCertDomain;
    }
    case TlsBackend::Other:
        break;
    }
    // The codes of an unknown backend cannot be read, so the user gets the general text about
    // missing trust.
    return false;
}

} // namespace

// totalTimeoutSeconds is not simply the configured limit: perform passes it when the overall
// deadline ended the transfer and 0 otherwise, which selects the text about a silent or slow
// server. For a refused certificate, verifyResult can only be read together with the backend that
// produced it.
QString describeTransferFailure(int curlCode, long osError, long verifyResult, TlsBackend backend,
                                const QString& raw, int totalTimeoutSeconds) {
    QString cause;
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT:
        cause = totalTimeoutSeconds > 0
                    ? QStringLiteral("Zeitüberschreitung: das Hochladen dauerte länger als %1 s "
                                     "und wurde abgebrochen")
                          .arg(totalTimeoutSeconds)
                    : QStringLiteral("Zeitüberschreitung: der Server antwortet nicht oder zu "
                                     "langsam");
        break;
    case CURLE_COULDNT_CONNECT:
        cause = osError == ECONNREFUSED ? QStringLiteral("der Server hat die Verbindung abgelehnt")
                                        : QStringLiteral("keine Verbindung zum Server");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        cause = QStringLiteral("der Name des Servers ist unbekannt");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        cause = onlyTheNameFailed(verifyResult, backend)
                    ? QStringLiteral("das Zertifikat des Servers gilt für einen anderen Namen")
                    : QStringLiteral("dem Zertifikat des Servers wird nicht vertraut");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        cause = QStringLiteral("die sichere Verbindung kam nicht zustande");
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        cause = QStringLiteral("die Verbindung brach während der Übertragung ab");
        break;
    default:
        cause = QStringLiteral("Netzwerkfehler");
        break;
    }
    // Both places are filled in one pass, so a percent sign followed by a digit in curl's text
    // does no harm.
    return raw.isEmpty() ? cause : QStringLiteral("%1 (%2)").arg(cause, raw);
}

// Looks at the scheme alone, in either letter case; what follows it is not examined.
bool isWebLink(const QString& link) {
    return link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

namespace {

// What one exchange needs, whichever request it carries.
struct Exchange : TransferLimits {
    QByteArray url;
    // The one scheme curl may use for this exchange; sendToHost changes it for a plain address.
    const char* protocols = "https";
    QByteArray customMethod; // empty: POST
    QList<QByteArray> headerLines;
    // Not owned, and must be set. Curl reads straight from these bytes, so the caller keeps them
    // alive and unchanged until perform returns.
    const QByteArray* body = nullptr;
};

struct Exchanged {
    bool sent = false; // an answer came, whatever its status
    QString error;
    long status = 0;
    QByteArray reply;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Curl passes one header line per call, including the status line and the blank line at the end.
// Neither is stored: a status line such as HTTP/1.1 200 OK has no colon, and the blank one is
// empty after trimming.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* headers = static_cast<QList<QPair<QByteArray, QByteArray>>*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // A new status line starts the headers of the next answer (after 100 Continue).
    if (line.startsWith("HTTP/"))
        headers->clear();
    // The first colon splits the line, so a value with colons of its own, such as an address with
    // a port, stays whole.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    // The full size is returned for skipped lines too, as a smaller number would make curl abort.
    return size * count;
}

Exchanged perform(const Exchange& e, const std::atomic_bool& cancel) {
    Exchanged out;
    QString unavailable;
    const CurlLibrary* lib = upload::curl(&unavailable);
    if (!lib) {
        out.error = unavailable;
        return out;
    }
    // Frees the handle on each way out of the function, the early returns included.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) {
        out.error = QStringLiteral("Die Verbindung konnte nicht vorbereitet werden.");
        return out;
    }
    CURL* h = curl.get();
    Transfer transfer;
    transfer.cancel = &cancel;
    transfer.extraCaFile = e.extraCaFile.toLocal8Bit();

    curl_slist* headers = nullptr;
    for (const QByteArray& line : e.headerLines)
        headers = lib->slist_append(headers, line.constData());
    // Curl keeps the list's address without copying it, so it has to live through easy_perform.
    // slist_append did copy the strings, so the lines themselves are not needed any longer.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, lib->slist_free_all);
    char errorBuffer[CURL_ERROR_SIZE] = {};

    lib->easy_setopt(h, CURLOPT_URL, e.url.constData());
    lib->easy_setopt(h, CURLOPT_PROTOCOLS_STR, e.protocols);
    // A redirect comes back as the answer instead of being followed, so the picture and any tokens
    // in the headers go to the named address alone, and sendToHost can hand on the Location
    // header.
    lib->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without the system's bundle (no ca-certificates installed) curl would
    // refuse before trying: then only the extra authority is trusted, and
    // with none, the check fails as it should.
    if (const char* bundle = lib->version_info(CURLVERSION_NOW)->cainfo;
        bundle && ::access(bundle, R_OK) != 0)
        lib->easy_setopt(h, CURLOPT_CAINFO, nullptr);
    if (!e.extraCaFile.isEmpty()) {
        lib->easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
        lib->easy_setopt(h, CURLOPT_SSL_CTX_DATA, &transfer);
    }
    lib->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(e.connectTimeoutSeconds));
    // Together with the next option: the transfer ends once it has stayed below lowSpeedBytes per
    // second for lowSpeedSeconds.
    lib->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(e.lowSpeedBytes));
    lib->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(e.lowSpeedSeconds));
    // A server that sends a byte now and then passes every speed check; the
    // deadline ends it all the same.
    lib->easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(e.totalTimeoutSeconds));
    // Keeps curl from using signals for its timeouts, which would not go well with uploads on a
    // worker thread.
    lib->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(h, CURLOPT_USERAGENT, "Bildfang");
    lib->easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    lib->easy_setopt(h, CURLOPT_POSTFIELDS, e.body->constData());
    // The size is given because picture data contains zero bytes; without it curl would measure
    // the body as a C string and stop at the first one.
    lib->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(e.body->size()));
    // Changes the method word alone, for example to PUT; the body is still sent the way a POST
    // sends it.
    if (!e.customMethod.isEmpty())
        lib->easy_setopt(h, CURLOPT_CUSTOMREQUEST, e.customMethod.constData());
    lib->easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    lib->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    lib->easy_setopt(h, CURLOPT_HEADERDATA, &out.headers);
    // Curl has progress calls switched off by default. Without this line onProgress would not run
    // and cancelling would have no effect.
    lib->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    lib->easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = lib->easy_perform(h);
    if (code != CURLE_OK) {
        // The callbacks' own flags come first, as they know the cause more exactly than curl's
        // code does.
        if (transfer.tooLarge)
            out.error = QStringLiteral("die Antwort des Servers ist zu groß");
        else if (transfer.caFailed)
            out.error = QStringLiteral("die Zertifikatsdatei \"%1\" kann nicht gelesen werden")
                            .arg(e.extraCaFile);
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            out.error = QStringLiteral("abgebrochen");
        else {
            long osError = 0;
            long verifyResult = 0;
            lib->easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
            lib->easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            // With a deadline of 60 s the bound is 59.8 s: a timeout after 30 s came from the
            // connect or speed limit, one after 59.9 s from the deadline. The 0.2 s allow for a
            // transfer that ends marginally early by this clock. A deadline of 0 passes the test
            // but hands on 0, which gives the general text.
            curl_off_t elapsedUs = 0;
            lib->easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &elapsedUs);
            // One code covers every time limit; only the overall one ends at the deadline.
            const bool overdue = code == CURLE_OPERATION_TIMEDOUT &&
                                 elapsedUs >= curl_off_t(e.totalTimeoutSeconds) * 1000000 - 200000;
            out.error = describeTransferFailure(
                code, osError, verifyResult,
                tlsBackendOf(lib->version_info(CURLVERSION_NOW)->ssl_version),
                QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : lib->easy_strerror(code)),
                overdue ? e.totalTimeoutSeconds : 0);
        }
        return out;
    }
    out.sent = true;
    lib->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
    char* replyType = nullptr;
    // The string belongs to the curl handle and goes with it, hence the copy on the next line.
    lib->easy_getinfo(h, CURLINFO_CONTENT_TYPE, &replyType);
    out.contentType = replyType ? QByteArray(replyType) : QByteArray();
    out.reply = transfer.reply;
    return out;
}

QString statusError(long status) {
    return QStringLiteral("der Server antwortet mit dem Status %1").arg(status);
}

} // namespace

Outcome postUpload(const Request& request, const std::atomic_bool& cancel) {
    Outcome outcome;
    // Checked first, so that without a key neither the file is read nor a connection made.
    if (request.apiKey.isEmpty()) {
        outcome.error = QStringLiteral("Für das Hochladen ist kein API-Schlüssel eingerichtet.");
        return outcome;
    }
    MultipartBody body;
    try {
        body.appendField(QStringLiteral("key"), request.apiKey);
        body.appendField(QStringLiteral("format"), QStringLiteral("json"));
        const QString contentType = targetpath::contentType(request.type);
        if (!contentType.isEmpty())
            outcome.sentFile =
                body.appendFile(QStringLiteral("fileupload"), request.file, contentType);
        body.finish();
    } catch (const bildfang::Error& e) {
        outcome.error = QString::fromUtf8(e.what());
        return outcome;
    }

    Exchange e;
    e.url = (QStringLiteral("https://") + request.host + request.path).toUtf8();
    e.headerLines = {"Content-Type: " + body.contentTypeHeader().toLatin1(),
                     // The host has never answered 100 Continue; waiting for it only costs time.
                     "Expect:"};
    e.body = &body.bytes();
    static_cast<TransferLimits&>(e) = request;
    const Exchanged x = perform(e, cancel);
    if (!x.sent) {
        outcome.error = x.error;
        return outcome;
    }
    // Here a redirect is a failure, unlike in sendToHost, which accepts up to 399.
    if (x.status < 200 || x.status > 299) {
        outcome.error = statusError(x.status);
        return outcome;
    }
    outcome.ok = true;
    outcome.reply = decodeReply(x.reply, x.contentType);
    return outcome;
}

HostOutcome sendToHost(const HostRequest& request, const std::atomic_bool& cancel) {
    HostOutcome outcome;
    Exchange e;
    e.url = request.url.toUtf8();
    const bool plain = request.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    // Plain HTTP only where the definition's check allowed it: this machine.
    e.protocols = plain ? "http" : "https";
    if (request.method != "POST")
        e.customMethod = request.method;
    // A content type among the definition's own headers, in whatever letter case, takes the place
    // of the computed one, so the request does not carry two.
    bool ownType = false;
    for (const auto& [name, value] : request.headers) {
        ownType = ownType || name.toLower() == "content-type";
        e.headerLines.append(name + ": " + value);
    }
    if (!ownType && !request.contentType.isEmpty())
        e.headerLines.prepend("Content-Type: " + request.contentType);
    // A name with nothing after the colon tells curl to leave that header out, so it sends the
    // body at once instead of waiting for 100 Continue.
    e.headerLines.append("Expect:");
    e.body = &request.body;
    static_cast<TransferLimits&>(e) = request;
    const Exchanged x = perform(e, cancel);
    if (!x.sent) {
        outcome.error = x.error;
        return outcome;
    }
    // Filled before the status is judged, because refusalOf reads the host's own message from the
    // reply to a failed request.
    outcome.reply.status = static_cast<int>(x.status);
    outcome.reply.body = decodeReply(x.reply, x.contentType);
    outcome.reply.headers = x.headers;
    outcome.reply.url = request.url;
    // A redirect is the host's answer: its Location may be the link.
    if (x.status < 200 || x.status > 399) {
        outcome.error = statusError(x.status);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace upload
