/*
 * Runs outside inspection programs through runTool and cuts their text into values a test can
 * compare, and walks a JPEG's header segments by hand. The raw pngcheck text is kept next to the
 * parsed fields, so a test can print it when a field is off. Text that matches no pattern is
 * skipped, which leaves fields empty rather than raising an error.
 */
#include "Checks.h"

#include "Tools.h"

#include <QFile>
#include <QRegularExpression>

PngCheck pngcheck(const QString& path) {
    const ToolRun run = runTool("pngcheck", {"-vv", path});
    PngCheck check;
    check.output = run.output;
    check.clean = run.exitCode == 0 && run.output.contains("No errors detected");
    static const QRegularExpression chunk(R"(^\s*chunk (\w{4}) at offset \S+, length (\d+))");
    static const QRegularExpression filterDigits(
        R"(^\s+([0-4](?: [0-4])*)\s*(?:\(\d+ out of \d+\))?\s*$)");
    // Rows of filter digits carry no label, so they count only between a "row filters" line and
    // the next chunk line. A line such as "  1 1 0 (3 out of 3)" then adds "110".
    bool inFilters = false;
    for (const QString& line : run.output.split('\n')) {
        if (const auto m = chunk.match(line); m.hasMatch()) {
            check.chunks << m.captured(1);
            if (m.captured(1) == "IDAT")
                check.idatLengths << m.captured(2).toInt();
            inFilters = false;
        } else if (line.contains("image,") && check.header.isEmpty()) {
            check.header = line.trimmed();
        } else if (line.trimmed().startsWith("zlib:") && check.zlib.isEmpty()) {
            check.zlib = line.trimmed().mid(5).trimmed();
        } else if (line.contains("row filters")) {
            inFilters = true;
        } else if (const auto m = filterDigits.match(line); inFilters && m.hasMatch()) {
            check.rowFilters += m.captured(1).remove(' ');
        }
    }
    return check;
}

QString identify(const QString& format, const QString& path) {
    const ToolRun run = runTool("identify", {"-format", format, path});
    return run.exitCode == 0 ? run.output.trimmed() : QString();
}

QString fileType(const QString& path) {
    return runTool("file", {"-b", path}).output.trimmed();
}

QList<int> jpegMarkers(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    QList<int> markers;
    qsizetype i = 2; // after SOI
    while (i + 4 <= d.size() && static_cast<uchar>(d[i]) == 0xFF) {
        const int marker = static_cast<uchar>(d[i + 1]);
        markers << marker;
        if (marker == 0xDA) // start of scan: entropy-coded data follows
            break;
        // The stored length counts its own two bytes but not the two of the marker: 00 10 is 16,
        // so i moves from 2 to 20.
        i += 2 + (static_cast<uchar>(d[i + 2]) << 8 | static_cast<uchar>(d[i + 3]));
    }
    return markers;
}
