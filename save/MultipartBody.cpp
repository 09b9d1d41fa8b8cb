/*
 * Builds a form body in one byte array, part by part, and then hands it out for reading. Each
 * append writes at position_, having first recorded in boundaryOffsets_ where its delimiter's
 * boundary will lie. finish() checks the number of recorded offsets against the finished bytes to
 * learn whether the content holds the boundary too. Lengthening the boundary changes both the body
 * and the Content-Type value, so take either only after finish().
 */
#include "save/MultipartBody.h"

#include "base/Errors.h"
#include "platform/posix/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

// Plain ASCII, so toLatin1() loses nothing, and zero-padded to a fixed width: 9:05:03.007 ends in
// 090503007.
QString boundaryAt(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return QString(27, QLatin1Char('-')) +
           QString::asprintf("%02d%02d%02d%02d%02d%02d%03d", d.month(), d.day(), d.year() % 100,
                             t.hour(), t.minute(), t.second(), t.msec());
}

QByteArray headerName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    // Parsers read a backslash in a quoted name as an escape and drop it.
    bytes.replace('\\', "%5C").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

[[noreturn]] void cannotRead(const QString& what, const QString& reason) {
    throw bildfang::FileError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                  .arg(what, reason)
                                  .toStdString());
}

// The whole content as it stands now, read before anything is written so that
// a failure cannot leave half a part in the body.
QByteArray contentOf(QIODevice& source, const QString& name) {
    // A sequential device can neither seek nor tell its full size, so what it still has to give is
    // taken without the length check below.
    if (source.isSequential())
        return source.readAll();
    if (!source.seek(0))
        cannotRead(name, source.errorString());
    // Asking the size first bounds the read: bytes added meanwhile stay out, and a shorter result
    // is an error instead of a cut-off part.
    const qint64 size = source.size();
    QByteArray content = source.read(size);
    if (content.size() != size)
        cannotRead(name, source.errorString().isEmpty()
                             ? QStringLiteral("die Datei wurde beim Lesen kürzer")
                             : source.errorString());
    return content;
}

} // namespace

MultipartBody::MultipartBody() : MultipartBody([] { return QDateTime::currentDateTime(); }) {}

MultipartBody::MultipartBody(const Clock& clock)
    : boundary_(boundaryAt(clock())),
      contentTypeHeader_(QStringLiteral("multipart/form-data; boundary=") + boundary_) {}

void MultipartBody::appendField(const QString& fieldName, const QString& value) {
    QByteArray part = firstPart_ ? QByteArray("--") : crlf + "--";
    firstPart_ = false;
    // Must precede write(), which moves position_. The part holds only the delimiter's lead so
    // far, so the offset is 2 in a first part and 4 in a later one.
    markBoundaryAt(part.size());
    part += boundary_.toLatin1() + crlf;
    part += "Content-Disposition: form-data; name=\"" + headerName(fieldName) + '"';
    part += crlf + crlf;
    part += value.toUtf8();
    write(part);
}

std::optional<platform::FileIdentity> MultipartBody::appendFile(const QString& fieldName,
                                                                const QString& filePath,
                                                                const QString& contentType) {
    QFile file(filePath);
    // Cleared so that a stale value cannot pass for the cause; if it is still 0 after a failure,
    // Qt's text is used.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // Qt's own text is English; the cause of the failed open() is not lost in it.
        const int error = errno;
        cannotRead(QDir::toNativeSeparators(filePath),
                   error ? platform::systemErrorText(error) : file.errorString());
    }
    // The folders above the file are the user's business, not the server's.
    const QByteArray content = contentOf(file, QDir::toNativeSeparators(filePath));
    // Taken after the read: a file still being written shows another size.
    std::optional<platform::FileIdentity> identity = platform::identityOf(file.handle());
    if (identity && identity->size != content.size())
        identity.reset();
    appendFilePart(fieldName, QFileInfo(filePath).fileName(), content, contentType);
    return identity;
}

void MultipartBody::appendStream(const QString& fieldName, const QString& fileName,
                                 QIODevice& source, const QString& contentType) {
    appendFilePart(fieldName, fileName, contentOf(source, fileName), contentType);
}

void MultipartBody::appendFilePart(const QString& fieldName, const QString& fileName,
                                   const QByteArray& content, const QString& contentType) {
    // CR, LF and two hyphens come before the boundary; a file part has the line break even when it
    // is first.
    markBoundaryAt(4);
    QByteArray part = crlf + "--" + boundary_.toLatin1() + crlf;
    part += "Content-Disposition: form-data; name=\"" + headerName(fieldName) + "\"; filename=\"" +
            headerName(fileName) + '"';
    part += crlf;
    part += "Content-Type: " + contentType.toUtf8() + crlf + crlf;
    write(part);
    write(content);
    firstPart_ = false;
}

void MultipartBody::finish() {
    markBoundaryAt(4);
    write(crlf + "--" + boundary_.toLatin1() + "--" + crlf);
    // Runs once the closing delimiter is in, because that one must be counted and lengthened as
    // well.
    makeBoundaryUnique();
    position_ = 0;
    firstPart_ = true;
}

void MultipartBody::markBoundaryAt(qint64 offsetInPart) {
    boundaryOffsets_.push_back(position_ + offsetInPart);
}

void MultipartBody::makeBoundaryUnique() {
    // The time can be guessed, so a value or file may hold it on purpose;
    // each pass adds a random digit and writes the delimiters anew.
    while (bytes_.count(boundary_.toLatin1()) != qsizetype(boundaryOffsets_.size())) {
        const QByteArray old = boundary_.toLatin1();
        boundary_ += QChar(u'0' + QRandomGenerator::global()->bounded(10));
        const QByteArray longer = boundary_.toLatin1();
        QByteArray rebuilt;
        rebuilt.reserve(bytes_.size() + qsizetype(boundaryOffsets_.size()));
        qint64 from = 0;
        // Copies the bytes between delimiters, puts in the longer boundary and moves each offset
        // for the next pass. When 42 characters grow to 43, offsets 2 and 100 become 2 and 101.
        for (qint64& offset : boundaryOffsets_) {
            rebuilt += bytes_.mid(from, offset - from);
            from = offset + old.size();
            offset = rebuilt.size();
            rebuilt += longer;
        }
        rebuilt += bytes_.mid(from);
        bytes_ = std::move(rebuilt);
    }
    contentTypeHeader_ = QStringLiteral("multipart/form-data; boundary=") + boundary_;
}

void MultipartBody::setPosition(qint64 position) {
    // read() and write() rely on a position inside the body or at its end: with 300 bytes, 500
    // becomes 300.
    position_ = std::clamp<qint64>(position, 0, size());
}

qint64 MultipartBody::read(char* data, qint64 maxSize) {
    const qint64 count = std::clamp<qint64>(size() - position_, 0, maxSize);
    std::copy_n(bytes_.constData() + position_, count, data);
    position_ += count;
    return count;
}

void MultipartBody::write(const QByteArray& data) {
    // Only bytes that exist can be replaced, the rest is added: with 10 bytes, position 8 and 5
    // new ones, 2 are overwritten and the size becomes 13.
    const qint64 overlap = std::min<qint64>(size() - position_, data.size());
    bytes_.replace(position_, overlap, data);
    position_ += data.size();
}
