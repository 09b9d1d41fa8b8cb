#pragma once
// The record of uploads, so that a picture sent by mistake can be taken down
// again: one line per upload in $XDG_DATA_HOME/Bildfang/uploads.log, readable
// by the user only, with the time, the file, the link and the deletion link,
// separated by tabs.
#include <QDateTime>
#include <QString>

namespace upload {

struct UploadRecord {
    QDateTime time;
    QString file;
    QString link;
    QString deletionLink; // empty when the host gives none
};

// The line written for `record`, with its line break. Tabs and line breaks
// inside a value become spaces, so every line stays one record.
QString uploadLogLine(const UploadRecord& record);

QString uploadLogFile(); // empty when the user has no data folder

// Appends the record's line to `file`, creating it (and its folder) for the
// user alone; false when it cannot be written.
bool appendUploadRecord(const QString& file, const UploadRecord& record);

} // namespace upload
