// The request body the image host receives, byte for byte, and proof that
// two independent parsers read back every field and the file exactly.
#include "Printing.h"
#include "Tools.h"
#include "base/Errors.h"
#include "save/MultipartBody.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Builds a clock that stands still. The lambda copies the seven numbers, so each call gives the
// same local time and a body made with it gets a boundary the test can spell out.
MultipartBody::Clock at(int year, int month, int day, int h, int m, int s, int ms) {
    return [=] { return QDateTime(QDate(year, month, day), QTime(h, m, s, ms)); };
}

const auto piDay = at(2024, 3, 14, 9, 5, 7, 42);
// The boundary for piDay when the content does not hold it: 27 hyphens, then month 03, day 14,
// two-digit year 24, hour 09, minute 05, second 07 and milliseconds 042. It is written out by
// hand, so the tests do not borrow it from the class they check.
const QByteArray B = "---------------------------031424090507042";

// Ends with the blank line that closes a part's headers, so the value follows directly. The
// delimiter before it is left to the caller, because the first one in a body has no line break in
// front.
QByteArray fieldHeader(const char* name) {
    return QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n";
}

// Bytes that trip careless parsers: every byte value, bare CR and LF, and
// a delimiter-like line that is not the boundary.
QByteArray awkwardBytes() {
    QByteArray bytes;
    // Counts in int, since a char counter could not reach 256 and the loop would not end. Value 0
    // goes in as a real byte, which shows up code that treats the content as a C string.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The first 20 characters of B are all hyphens, so this line looks like a delimiter but lacks
    // the digits. The bytes end in LF CR, which must stay apart from the CR LF that opens the next
    // delimiter.
    return bytes + "\r\n--" + B.left(20) + "\r\n\r\n\n\r";
}

// One part as a parser should report it, with the content as raw bytes. The two optional members
// stay unset for a plain field, which asJson turns into null rather than an empty text.
struct Part {
    QString name;
    QByteArray data;
    std::optional<QString> filename = std::nullopt;
    std::optional<QString> contentType = std::nullopt;
};

// Brings the expected parts into the shape the parser script prints. The list is taken by value
// because it is sorted here. JSON arrays compare in order, so both sides must be sorted by name,
// and names within one body should differ, as std::sort leaves the order of equals open. The data
// becomes hex, "PNG" for instance 504e47, because JSON text cannot hold arbitrary bytes.
QJsonArray asJson(std::vector<Part> parts) {
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.name < b.name; });
    QJsonArray array;
    for (const Part& p : parts)
        array.append(
            QJsonObject{{"name", p.name},
                        {"filename", p.filename ? QJsonValue(*p.filename) : QJsonValue()},
                        {"content_type", p.contentType ? QJsonValue(*p.contentType) : QJsonValue()},
                        {"data", QString::fromLatin1(p.data.toHex())}});
    return array;
}

// Writes the body to a file and has the Python script read it with two parsers, given only the
// header value and the path. An ASSERT in here ends this helper alone; the calling test carries on
// after it.
void expectParsersRead(const MultipartBody& body, const std::vector<Part>& expected) {
    TempDir tmp;
    QFile file(tmp.file("body"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body.bytes());
    // Closing flushes the buffered bytes; the script runs while this QFile object still exists and
    // would otherwise find the file short.
    file.close();
    const ToolRun run =
        runTool(debianPython(), {BILDFANG_SOURCE_DIR "/tests/save/parse_multipart.py",
                                 body.contentTypeHeader(), file.fileName()});
    // Checked before the output is parsed, because a failed run prints no usable JSON and the
    // comparisons below would only hide the cause.
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.output.toUtf8()).object();
    const QJsonArray want = asJson(expected);
    EXPECT_EQ(result["werkzeug"].toArray(), want) << run.output.toStdString();
    EXPECT_EQ(result["email"].toArray(), want) << run.output.toStdString();
    EXPECT_EQ(result["email_defects"].toArray(), QJsonArray()) << run.output.toStdString();
    EXPECT_TRUE(result["email_multipart"].toBool());
}

} // namespace

// Runs the clock through dates whose parts need padding. The first moment of 2000 must give
// 010100000000000, so year, hour and milliseconds keep their leading zeros and the length stays
// fixed.
TEST(MsMultiPartFormData, BoundaryAndHeaderComeFromTheLocalTime) {
    const struct {
        MultipartBody::Clock clock;
        const char* digits;
    } cases[] = {{piDay, "031424090507042"},
                 {at(1999, 12, 31, 23, 59, 59, 999), "123199235959999"},
                 {at(2000, 1, 1, 0, 0, 0, 0), "010100000000000"},
                 {at(2031, 7, 4, 13, 8, 9, 5), "070431130809005"}};
    for (const auto& c : cases) {
        const MultipartBody body(c.clock);
        EXPECT_EQ(body.boundary(), QString(27, '-') + c.digits);
        EXPECT_EQ(body.contentTypeHeader(), "multipart/form-data; boundary=" + body.boundary());
        // 27 hyphens and 15 digits make 42; the 30 characters of "multipart/form-data; boundary="
        // bring the header to 72.
        EXPECT_EQ(body.boundary().size(), 42);
        EXPECT_EQ(body.contentTypeHeader().size(), 72);
    }
}

// Follows the state a body goes through: firstPart holds until something is appended, and finish
// sets it back and rewinds the position to 0, so that the body can then be read from its start.
TEST(MsMultiPartFormData, TwoFieldsMakeExactlyThisBody) {
    MultipartBody body(piDay);
    EXPECT_TRUE(body.firstPart());
    body.appendField("key", "ABCDEFGH0123");
    EXPECT_FALSE(body.firstPart());
    body.appendField("format", "json");
    body.finish();
    EXPECT_TRUE(body.firstPart());
    EXPECT_EQ(body.position(), 0);

    // The first delimiter stands at the very start without a line break. Each later one begins
    // with CR LF, which belongs to the delimiter and not to the value before it.
    EXPECT_EQ(body.bytes(), "--" + B + "\r\n" + fieldHeader("key") + "ABCDEFGH0123" +    //
                                "\r\n--" + B + "\r\n" + fieldHeader("format") + "json" + //
                                "\r\n--" + B + "--\r\n");
    expectParsersRead(body, {{"key", "ABCDEFGH0123"}, {"format", "json"}});
}

// Compares the whole body with a file part after two fields. The expected bytes are put together
// from the same awkwardBytes that went into the file, so any newline conversion or cut at a zero
// byte shows.
TEST(MsMultiPartFormData, UploadBodyCarriesTheFileBytesUnchanged) {
    TempDir tmp;
    const QString path = tmp.file("Snippet.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(awkwardBytes());
    file.close();

    MultipartBody body(piDay);
    body.appendField("key", "ABCDEFGH0123");
    body.appendField("format", "json");
    body.appendFile("fileupload", path, "image/png");
    body.finish();

    // The server gets the file's name, not the folders it sits in.
    EXPECT_EQ(
        body.bytes(),
        "--" + B + "\r\n" + fieldHeader("key") + "ABCDEFGH0123" +    //
            "\r\n--" + B + "\r\n" + fieldHeader("format") + "json" + //
            "\r\n--" + B + "\r\n" +                                  //
            "Content-Disposition: form-data; name=\"fileupload\"; filename=\"Snippet.png\"\r\n" +
            "Content-Type: image/png\r\n\r\n" + awkwardBytes() + //
            "\r\n--" + B + "--\r\n");
    expectParsersRead(body, {{"key", "ABCDEFGH0123"},
                             {"format", "json"},
                             {"fileupload", awkwardBytes(), "Snippet.png", "image/png"}});
}

// Values, unlike names, are not escaped: quotes stay quotes and a typed %22 stays those three
// characters. Text goes out as UTF-8, and an empty value still makes a part of its own.
TEST(MsMultiPartFormData, ValuesGoInUnchangedEvenEmptyOrWithQuotes) {
    MultipartBody body(piDay);
    body.appendField("leer", "");
    body.appendField("text", "100% \"echt\" 'so' %22%0D%0A");
    body.appendField("gruss", "Grüße");
    body.finish();

    // For the empty field the next delimiter follows the blank line at once. The last letter of
    // "Grüße" is a separate literal because "\x9Fe" would be read as one overlong hex escape.
    EXPECT_EQ(body.bytes(), "--" + B + "\r\n" + fieldHeader("leer") +         //
                                "\r\n--" + B + "\r\n" + fieldHeader("text") + //
                                "100% \"echt\" 'so' %22%0D%0A" +              //
                                "\r\n--" + B + "\r\n" + fieldHeader("gruss") +
                                "Gr\xC3\xBC\xC3\x9F"
                                "e" //
                                "\r\n--" +
                                B + "--\r\n");
    expectParsersRead(body, {{"leer", ""},
                             {"text", "100% \"echt\" 'so' %22%0D%0A"},
                             {"gruss", QString("Grüße").toUtf8()}});
}

TEST(MsMultiPartFormData, FilePartFirstStartsWithAnEmptyPreamble) {
    QBuffer source;
    source.setData("PNG\r\nbytes");
    source.open(QIODevice::ReadOnly);
    source.seek(source.size()); // a source already read to its end still gives everything

    MultipartBody body(piDay);
    body.appendStream("fileupload", "a.png", source, "image/png");
    // Fields normally come first; one after the file must still be its own part.
    body.appendField("format", "json");
    body.finish();

    // A file part writes CR LF before its delimiter even when it comes first, unlike a field.
    // Parsers take what stands before the first delimiter as the preamble, so here it is empty and
    // no part is lost.
    EXPECT_TRUE(body.bytes().startsWith("\r\n--" + B + "\r\n"));
    EXPECT_TRUE(body.bytes().contains("image/png\r\n\r\nPNG\r\nbytes\r\n--" + B + "\r\n"));
    expectParsersRead(body,
                      {{"fileupload", "PNG\r\nbytes", "a.png", "image/png"}, {"format", "json"}});
}

// A quote, CR or LF in a name is sent as %22, %0D or %0A. Raw, the quote would end the name early
// and the line break would start a header line of its own, here a second Content-Type.
TEST(MsMultiPartFormData, QuotesAndLineBreaksInNamesCannotBreakTheHeader) {
    QBuffer source;
    source.setData("x");
    source.open(QIODevice::ReadOnly);
    MultipartBody body(piDay);
    body.appendField("a\"b", "1");
    body.appendStream("file", "Bild \"1\"\r\nContent-Type: text/html.png", source, "image/png");
    body.finish();

    EXPECT_TRUE(body.bytes().contains("name=\"a%22b\"\r\n"));
    EXPECT_TRUE(
        body.bytes().contains("filename=\"Bild %221%22%0D%0AContent-Type: text/html.png\"\r\n"
                              "Content-Type: image/png\r\n"));
    // The parsers do not undo the percent signs, so the expected names are the escaped ones, and
    // the content type is still image/png.
    expectParsersRead(
        body, {{"a%22b", "1"},
               {"file", "x", "Bild %221%22%0D%0AContent-Type: text/html.png", "image/png"}});
}

// A backslash goes out as %5C. Inside a quoted header value it would escape the character after
// it, so a name ending in one, like the second case, would swallow the closing quote.
TEST(MsMultiPartFormData, BackslashesInNamesArriveAsTheyWereTyped) {
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {{"a\\b.png", "a%5Cb.png"}, {"a\\", "a%5C"}, {"\\\"x", "%5C%22x"}};
    for (const auto& c : cases) {
        QBuffer source;
        source.setData("x");
        source.open(QIODevice::ReadOnly);
        MultipartBody body(piDay);
        body.appendField(c.name, "1");
        body.appendStream("file", c.name, source, "image/png");
        body.finish();
        EXPECT_TRUE(body.bytes().contains(QByteArray("filename=\"") + c.sent + "\"\r\n")) << c.name;
        expectParsersRead(body, {{c.sent, "1"}, {"file", "x", QString(c.sent), "image/png"}});
    }
}

// The boundary is the time, so content can hold it, on purpose or not; a
// delimiter in a value or file would end its part early and add parts.
TEST(MsMultiPartFormData, ABoundaryInTheContentIsLengthenedUntilItIsAbsent) {
    // Content shaped like the end of its own part, a further part named admin and the end of the
    // body, all with the boundary that piDay gives.
    const QByteArray forged = "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"admin\"" +
                              "\r\n\r\n1\r\n--" + B + "--\r\n";
    // In the third case B also occurs followed by 0, by 5 and by 55, so a boundary lengthened by
    // any of these would still be found in the content.
    const struct {
        const char* what;
        QByteArray value;
        QByteArray file;
    } cases[] = {
        {"in a value", forged, "PNG"},
        {"in the file", "json", forged},
        // Each longer boundary that is tried is in the content as well.
        {"with digits after it", "json", forged + B + "0123456789" + B + "5" + B + "55"},
        {"nowhere", "json", "PNG"},
    };
    for (const auto& c : cases) {
        QBuffer source;
        source.setData(c.file);
        source.open(QIODevice::ReadOnly);
        MultipartBody body(piDay);
        body.appendField("format", QString::fromLatin1(c.value));
        body.appendStream("fileupload", "a.png", source, "image/png");
        body.finish();
        // Read after finish, because the boundary may have grown while the content went in.
        const QByteArray b = body.boundary().toLatin1();
        EXPECT_TRUE(b.startsWith(B)) << c.what;
        // The header must name the boundary in its final length, or the receiver could not split
        // the body.
        EXPECT_EQ(body.contentTypeHeader(), "multipart/form-data; boundary=" + body.boundary());
        // Two parts need two opening delimiters and one closing one. A higher count would mean
        // that the content holds the boundary too.
        EXPECT_EQ(body.bytes().count(b), 3) << c.what; // its three delimiters only
        if (QByteArray(c.what) == "nowhere")
            EXPECT_EQ(b, B);
        EXPECT_TRUE(body.bytes().endsWith("\r\n--" + b + "--\r\n")) << c.what;
        expectParsersRead(body,
                          {{"format", c.value}, {"fileupload", c.file, "a.png", "image/png"}});
    }
}

TEST(MsMultiPartFormData, FileThatCannotBeReadRaisesBeforeWritingAnything) {
    TempDir tmp;
    // Two ways for a file to be unreadable: it is not there, or the path is a folder.
    for (const QString& path : {tmp.file("fehlt.png"), tmp.path()}) {
        SCOPED_TRACE(path.toStdString());
        MultipartBody body(piDay);
        body.appendField("key", "k");
        const QByteArray before = body.bytes();
        try {
            body.appendFile("fileupload", path, "image/png");
            ADD_FAILURE() << "no error";
        } catch (const bildfang::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos)
                << e.what();
            // Only the missing file has its wording checked; for the folder it is enough that the
            // message names the path.
            if (path.endsWith("fehlt.png")) {
                EXPECT_NE(std::string(e.what()).find("existiert nicht (No such file"),
                          std::string::npos)
                    << e.what();
            }
        }
        // The error must come before the part's delimiter and headers are written, or the body
        // would be left with half a part.
        EXPECT_EQ(body.bytes(), before);
        // While parts are being added the position stands at the end of what was written; finish
        // has not rewound it here.
        EXPECT_EQ(body.position(), before.size());
    }
}

// Reads the body the way a network upload does, in blocks that do not line up with its parts. The
// last block may be shorter than seven bytes, so only the n bytes reported are kept.
TEST(MsMultiPartFormData, ReadsBackInPiecesFromPositionZero) {
    MultipartBody body(piDay);
    body.appendField("format", "json");
    body.finish();
    QByteArray read;
    char piece[7];
    for (qint64 n; (n = body.read(piece, sizeof piece)) > 0;)
        read.append(piece, n);
    EXPECT_EQ(read, body.bytes());
    EXPECT_EQ(body.position(), body.size());
    // Reading again at the end gives 0, the value that also ended the loop above.
    EXPECT_EQ(body.read(piece, sizeof piece), 0);
}
