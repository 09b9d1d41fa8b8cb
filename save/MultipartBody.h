#pragma once
// The body of a multipart/form-data request (RFC 7578), built in memory from
// text fields and files, with the matching Content-Type value. The layout is
// what the image host has always received; keep it byte for byte:
//
//   field part:  ["\r\n" unless first] "--" B "\r\n"
//                "Content-Disposition: form-data; name=\"N\"\r\n\r\n" value
//   file part:   "\r\n--" B "\r\n"
//                "Content-Disposition: form-data; name=\"N\"; filename=\"F\"\r\n"
//                "Content-Type: T\r\n\r\n" bytes
//   end:         "\r\n--" B "--\r\n"
//
// Text goes in as UTF-8. Values and file bytes are written unchanged; only
// the names in the headers are guarded (see appendField).
#include "platform/posix/FileIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MultipartBody {
public:
    using Clock = std::function<QDateTime()>;

    // The boundary is made from the local time the clock gives now.
    MultipartBody();
    explicit MultipartBody(const Clock& clock);

    // 27 hyphens and the local time as month, day, two-digit year, hour
    // (00-23), minute, second and millisecond: 42 characters (more after
    // finish() when the content held it).
    const QString& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=" and the boundary.
    const QString& contentTypeHeader() const { return contentTypeHeader_; }
    // True until a part is written, and again after finish(). A file part
    // counts too: a field written after it needs the line break before its
    // delimiter, or the parsers would take the field as part of the file.
    bool firstPart() const { return firstPart_; }

    // A double quote, CR or LF in a field or file name would end the quoted
    // name early and let the rest pass as header text, and parsers drop a
    // backslash as an escape; such characters go in as %22, %0D, %0A and
    // %5C, as browsers send them. Names without them are written unchanged.
    void appendField(const QString& fieldName, const QString& value);
    // Reads the whole file before writing anything, so a file that cannot be
    // read throws bildfang::FileError and leaves the body as it was. The file
    // name sent is the file's own name, without the folders above it. Returns
    // which file the bytes came from; nullopt when it changed while read.
    std::optional<platform::FileIdentity>
    appendFile(const QString& fieldName, const QString& filePath, const QString& contentType);
    // The source's whole content, from its start whatever its position.
    // Throws bildfang::FileError, body unchanged, when it cannot be read.
    void appendStream(const QString& fieldName, const QString& fileName, QIODevice& source,
                      const QString& contentType);
    // Writes the closing delimiter and rewinds the stream for reading. When
    // the boundary occurs anywhere in the body but its delimiters, it is
    // lengthened by digits until it occurs nowhere else, and every delimiter
    // and the Content-Type value take the longer one.
    void finish();

    // The stream: writes go in at the position, overwriting and growing.
    qint64 size() const { return bytes_.size(); }
    qint64 position() const { return position_; }
    void setPosition(qint64 position);
    qint64 read(char* data, qint64 maxSize);
    void write(const QByteArray& data);
    const QByteArray& bytes() const { return bytes_; }

private:
    // The part about to be written holds the boundary at this offset.
    void markBoundaryAt(qint64 offsetInPart);
    void makeBoundaryUnique();
    void appendFilePart(const QString& fieldName, const QString& fileName,
                        const QByteArray& content, const QString& contentType);

    QString boundary_;
    QString contentTypeHeader_;
    bool firstPart_ = true;
    QByteArray bytes_;
    qint64 position_ = 0;
    std::vector<qint64> boundaryOffsets_; // where each delimiter's boundary starts
};
