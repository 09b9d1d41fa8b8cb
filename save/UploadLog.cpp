/*
 * Formats an upload record as one tab-separated line and appends it to the user's log file.
 * uploadLogFile supplies the path, and its empty result makes appendUploadRecord fail before the
 * disk is touched.
 */
#include "save/UploadLog.h"

#include "platform/posix/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace upload {

namespace {

QString oneLine(QString value) {
    // Tab separates the fields and a line break ends the record, so neither may survive inside a
    // value: "a<tab>b" becomes "a b".
    for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')})
        value.replace(c, QLatin1Char(' '));
    return value;
}

} // namespace

QString uploadLogLine(const UploadRecord& record) {
    return QStringList{record.time.toString(Qt::ISODate), oneLine(record.file),
                       oneLine(record.link), oneLine(record.deletionLink)}
               .join(QLatin1Char('\t')) +
           QLatin1Char('\n');
}

QString uploadLogFile() {
    const QString data = platform::dataHome();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Bildfang/uploads.log");
}

bool appendUploadRecord(const QString& file, const UploadRecord& record) {
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).path()))
        return false;
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write per line: two programs appending at once never mix their lines.
    const QByteArray line = uploadLogLine(record).toUtf8();
    ssize_t written = -1;
    do
        written = ::write(fd, line.constData(), static_cast<std::size_t>(line.size()));
    while (written < 0 && errno == EINTR);
    // A short write counts as failure, and so does a failing close; the descriptor is closed in
    // either case.
    const bool ok = written == line.size();
    return ::close(fd) == 0 && ok;
}

} // namespace upload
