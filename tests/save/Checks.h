#pragma once
// What the independent tools say about a written picture, taken apart.
#include <QList>
#include <QString>
#include <QStringList>

struct PngCheck {
    bool clean = false; // pngcheck found no error
    QString header;     // "17 x 5 image, 24-bit RGB, non-interlaced"
    QStringList chunks; // chunk names in file order
    QList<int> idatLengths;
    QString zlib;       // of the first IDAT: "deflated, 32K window, maximum compression"
    QString rowFilters; // one digit per row, in order
    QString output;     // everything, for failure messages
};
PngCheck pngcheck(const QString& path);

// identify -format with the given escapes; empty when identify failed.
QString identify(const QString& format, const QString& path);
// What file(1) says, without the leading "path: ".
QString fileType(const QString& path);

// The JPEG markers before the image data (0xC0 for a baseline frame, 0xC2
// for a progressive one, 0xE1 for Exif, 0xFE for a comment...).
QList<int> jpegMarkers(const QString& path);
