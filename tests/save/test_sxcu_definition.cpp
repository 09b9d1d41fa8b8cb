// Upload definitions: reading the shared .sxcu files, refusing what cannot be
// done (naming it), keeping added ones for the user alone, the request built
// from one, and the record of uploads.
#include "save/SxcuDefinition.h"
#include "save/SxcuUpload.h"
#include "save/UploadLog.h"
#include "save/UploadTargets.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// BILDFANG_FIXTURES has to be a string literal, because QStringLiteral builds its text at compile
// time.
QString fixtures() {
    return QStringLiteral(BILDFANG_FIXTURES) + "/sxcu";
}

// The function returns a value, so only EXPECT can be used here, not ASSERT. A file that does not
// open is reported with its name, and parsing goes on with no bytes; the callers' own check on the
// definition then stops them.
upload::SxcuRead readFixture(const QString& name) {
    QFile f(fixtures() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return upload::readSxcu(f.readAll());
}

// The file is closed, and with that flushed, when f goes out of scope, so the bytes are on disk by
// the time the caller has the path. A file already there under that name is overwritten.
QString write(const TempDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// The mask keeps the permission bits and drops the file type. A path that cannot be examined gives
// -1, which equals no mode. Failure messages print decimal: 384 is 0600 and 448 is 0700.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The address of the target named `name`; empty when none has that name, so
// a missing target fails the comparison instead of skipping it.
QString urlOf(const std::vector<upload::UploadTarget>& targets, const QString& name) {
    // The first match counts, so with two targets of one name the order of the list decides which
    // address is compared.
    for (const upload::UploadTarget& t : targets)
        if (t.name == name)
            return t.definition.requestUrl;
    return {};
}

} // namespace

// Files as hosts publish them, old and new spelling.
TEST(SxcuDefinition, ReadsThePublishedKinds) {
    {
        const upload::SxcuRead r = readFixture("Chevereto.sxcu");
        // This has to be ASSERT: the next line dereferences the optional, which is undefined when
        // the file was refused. The refusal is printed to say why.
        ASSERT_TRUE(r.definition) << r.refusal.toStdString();
        const upload::SxcuDefinition& d = *r.definition;
        EXPECT_EQ(d.name, "Chevereto");
        EXPECT_EQ(d.method, "POST");
        EXPECT_EQ(d.body, upload::SxcuDefinition::Body::MultipartFormData);
        EXPECT_EQ(d.fileFormName, "source");
        EXPECT_EQ(d.parameters.size(), 2);
        // The placeholder is kept as written. Its value stands in the host's reply, so it can only
        // be filled in later, by readLinks.
        EXPECT_EQ(d.deletionUrl, "$json:image.delete_url$");
    }
    {
        const upload::SxcuRead r = readFixture("transfer-sh.sxcu");
        ASSERT_TRUE(r.definition) << r.refusal.toStdString();
        EXPECT_EQ(r.definition->method, "PUT");
        // With a binary body there is no form around the picture; its bytes are the whole body, as
        // the PUT request further down shows.
        EXPECT_EQ(r.definition->body, upload::SxcuDefinition::Body::Binary);
    }
    {
        // No Body, RequestType and RegexList: the older files.
        const upload::SxcuRead r = readFixture("Imgur-old.sxcu");
        ASSERT_TRUE(r.definition) << r.refusal.toStdString();
        EXPECT_EQ(r.definition->body, upload::SxcuDefinition::Body::MultipartFormData);
        EXPECT_EQ(r.definition->regexList.size(), 2);
    }
    {
        // Neither Name nor RequestMethod: the host's name, POST.
        const upload::SxcuRead r = readFixture("XBackBone.sxcu");
        ASSERT_TRUE(r.definition) << r.refusal.toStdString();
        // The name is not only for display: the list of targets below is expected to contain this
        // host name too.
        EXPECT_EQ(r.definition->name, "xbackbone.example");
        EXPECT_EQ(r.definition->method, "POST");
    }
}

TEST(SxcuDefinition, RefusesWhatItCannotDoAndSaysWhat) {
    // These two fields alone are enough for a definition to be accepted, as the localhost
    // addresses below show. Each case built on them adds one fault, so the refusal must come from
    // that fault. The braces are left to the cases.
    const QByteArray base = R"("RequestURL":"https://h.example/up","FileFormName":"f")";
    // Each reason is a part of the German refusal that names the field or value at fault. In the
    // raw strings \n and \r\n are still JSON escapes: the line break exists only after parsing, so
    // header names and values have to be checked in their parsed form.
    const struct {
        QByteArray json;
        const char* reason;
    } cases[] = {
        {"not json", "kein gültiges JSON"},
        {"[1,2]", "kein JSON-Objekt"},
        {"{" + base + R"(,"RequestMethod":"GET"})", "RequestMethod „GET“"},
        {"{" + base + R"(,"RequestMethod":"PATCH"})", "RequestMethod „PATCH“"},
        {"{" + base + R"(,"Body":"JSON","Data":"{}"})", "Body „JSON“"},
        {"{" + base + R"(,"Body":"FormURLEncoded"})", "Body „FormURLEncoded“"},
        {"{" + base + R"(,"Body":"XML"})", "Body „XML“"},
        {"{" + base + R"(,"Body":"Carrier pigeon"})", "unbekannt"},
        {R"({"RequestURL":"https://h.example/up","Body":"MultipartFormData"})", "FileFormName"},
        {R"({"FileFormName":"f"})", "„RequestURL“ fehlt"},
        {R"({"RequestURL":"http://h.example/up","FileFormName":"f"})", "unverschlüsselt"},
        {R"({"RequestURL":"ftp://h.example/up","FileFormName":"f"})", "nur https://"},
        {"{" + base + R"(,"DestinationType":"URLShortener"})", "DestinationType"},
        {"{" + base + R"(,"URL":"{prompt:Link}"})", "„URL“: der Platzhalter „{prompt:Link}“"},
        {"{" + base + R"(,"Arguments":{"k":"{json:token}"}})", "„Arguments“ (k)"},
        {"{" + base + R"(,"Headers":{"X-A\nB":"1"}})", "kein Header-Name"},
        {"{" + base + R"(,"Headers":{"X-A":"1\r\nX-B: 2"}})", "Zeilenumbruch"},
        {"{" + base + R"(,"ResponseType":"RedirectionURL"})", "ResponseType"},
        {"{" + base + R"(,"RegexList":["("]})", "RegexList"},
        {"{" + base + R"(,"URL":42})", "„URL“ ist kein Text"},
    };
    // Both checks are EXPECT, so one wrong case does not hide the ones after it. The reason is
    // decoded as UTF-8 because of its umlauts and German quotation marks.
    for (const auto& c : cases) {
        const upload::SxcuRead r = upload::readSxcu(c.json);
        EXPECT_FALSE(r.definition) << c.json.toStdString();
        EXPECT_TRUE(r.refusal.contains(QString::fromUtf8(c.reason)))
            << c.json.toStdString() << ": " << r.refusal.toStdString();
    }
    // Plain HTTP is fine to this machine.
    EXPECT_TRUE(upload::readSxcu(R"({"RequestURL":"http://127.0.0.1:8080/u","FileFormName":"f"})")
                    .definition);
    // The exception holds for the name as well as for the number, and below for the IPv6 address
    // in its brackets.
    EXPECT_TRUE(
        upload::readSxcu(R"({"RequestURL":"http://localhost/u","FileFormName":"f"})").definition);
    EXPECT_TRUE(
        upload::readSxcu(R"({"RequestURL":"http://[::1]/u","FileFormName":"f"})").definition);
    EXPECT_FALSE(
        upload::readSxcu(R"({"RequestURL":"http://127.0.0.1.h.example/u","FileFormName":"f"})")
            .definition);
}

TEST(UploadTargets, AddsEveryPublishedExampleForTheUserAlone) {
    TempDir home;
    // Nothing of this path exists yet in the fresh folder, so addDefinition has to create it, and
    // its mode is checked below.
    const QString folder = home.file("config/Bildfang/Uploaders");
    // Every fixture in the folder is taken, so a new one must also be entered in the list of names
    // expected below.
    for (const QString& name : QDir(fixtures()).entryList({"*.sxcu"}, QDir::Files)) {
        const upload::Added added = upload::addDefinition(fixtures() + "/" + name, folder);
        EXPECT_TRUE(added.ok()) << name.toStdString() << ": " << added.refusal.toStdString();
    }
    EXPECT_EQ(modeOf(folder), 0700);
    const std::vector<upload::UploadTarget> targets = upload::findTargets({folder});
    QStringList names;
    for (const upload::UploadTarget& t : targets) {
        names << t.name;
        // Definitions can carry keys, such as the one in the Chevereto file, so nobody but the
        // owner may read the stored copy.
        EXPECT_EQ(modeOf(t.file), 0600) << t.file.toStdString();
    }
    // The order is part of the check and ignores case: by character codes "Meine Bilder" and
    // "Zipline" would come before "imgur (alt)".
    EXPECT_EQ(names, (QStringList{"Chevereto", "imgur (alt)", "Meine Bilder", "transfer.sh",
                                  "xbackbone.example", "Zipline"}));

    // Added again under another file name: replaced, not doubled; a refused
    // one leaves nothing behind.
    const QString renamed = write(home, "copy.sxcu",
                                  R"({"Name":"Zipline","RequestURL":)"
                                  R"("https://z2.example/u","FileFormName":"f"})");
    // The result is the Name inside the file, not "copy". That name decides whether a stored
    // definition is replaced.
    EXPECT_EQ(upload::addDefinition(renamed, folder).name, "Zipline");
    // This one has two faults, GET and no RequestURL, so only the refusal itself is checked and
    // not its words.
    const QString bad = write(home, "bad.sxcu", R"({"Name":"X","RequestMethod":"GET"})");
    EXPECT_FALSE(upload::addDefinition(bad, folder).ok());
    const std::vector<upload::UploadTarget> after = upload::findTargets({folder});
    // Six targets before and six after: the second Zipline took the place of the first, and the
    // refused file added none.
    EXPECT_EQ(after.size(), targets.size());
    EXPECT_EQ(urlOf(after, "Zipline"), "https://z2.example/u");

    // A user's definition hides an installed one of the same name.
    TempDir installed;
    // Written straight into the folder without addDefinition, as a second source for findTargets.
    // The user's folder comes first in the list below, and its Zipline must win.
    write(installed, "z.sxcu",
          R"({"Name":"Zipline","RequestURL":"https://inst.example/u",)"
          R"("FileFormName":"f"})");
    EXPECT_EQ(urlOf(upload::findTargets({folder, installed.path()}), "Zipline"),
              "https://z2.example/u");
}

// The request as the definition says: query, headers, arguments, the file
// under its form name, or the bare bytes for a PUT.
TEST(SxcuUpload, BuildsTheRequestTheDefinitionDescribes) {
    TempDir dir;
    const QString picture = write(dir, "Snippet.png", "\x89PNG fake bytes");
    const InstallSettings install;
    {
        const upload::SxcuRead r = readFixture("Chevereto.sxcu");
        ASSERT_TRUE(r.definition);
        const upload::BuiltRequest b = upload::buildHostRequest(*r.definition, picture, install);
        ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
        // The whole address is compared, so the order of the query's pairs is fixed here as well.
        EXPECT_EQ(b.request.url,
                  "https://demo.chevereto.example/api/1/upload?format=json&key=chv_T0k3n");
        EXPECT_EQ(b.request.method, "POST");
        // Only the beginning is compared; the boundary's own text is left to the builder.
        EXPECT_TRUE(b.request.contentType.startsWith("multipart/form-data; boundary="));
        // The blank line ends the part's headers, and the picture's bytes must follow at once. The
        // file name is sent without its folder, which would tell the host about the user's
        // directories.
        EXPECT_TRUE(b.request.body.contains(
            "name=\"source\"; filename=\"Snippet.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG"));
        EXPECT_TRUE(b.sentFile);
    }
    {
        const upload::SxcuRead r = readFixture("transfer-sh.sxcu");
        ASSERT_TRUE(r.definition);
        const upload::BuiltRequest b = upload::buildHostRequest(*r.definition, picture, install);
        ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
        // Here the picture's name is part of the address, since a PUT with bare bytes has no form
        // field to carry it.
        EXPECT_EQ(b.request.url, "https://transfer.example/Snippet.png");
        EXPECT_EQ(b.request.method, "PUT");
        EXPECT_EQ(b.request.body, "\x89PNG fake bytes");
        EXPECT_EQ(b.request.contentType, "image/png");
        // value(0) gives an empty pair when there are no headers, so a missing one fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(b.request.headers.value(0).first, "Max-Days");
    }
    {
        const upload::SxcuRead r = readFixture("XBackBone.sxcu");
        ASSERT_TRUE(r.definition);
        const upload::BuiltRequest b = upload::buildHostRequest(*r.definition, picture, install);
        // An argument can carry the file's name as its value. The blank line parts the header from
        // the value, and the line break after it ends the value.
        EXPECT_TRUE(b.request.body.contains("name=\"file\"\r\n\r\nSnippet.png\r\n"));
        // An empty argument is still sent as a part of its own: nothing stands between the blank
        // line and the closing line break.
        EXPECT_TRUE(b.request.body.contains("name=\"text\"\r\n\r\n\r\n"));
        EXPECT_TRUE(b.request.body.contains("name=\"token\"\r\n\r\ntoken_8f1d1d5a5e2b\r\n"));
    }
    // A file gone before the upload: said, nothing sent.
    const upload::SxcuRead r = readFixture("Zipline.sxcu");
    // weg.png was never created, so the error has to come from building the request, before there
    // is any transfer.
    const upload::BuiltRequest gone =
        upload::buildHostRequest(*r.definition, dir.file("weg.png"), install);
    EXPECT_FALSE(gone.error.isEmpty());
}

TEST(SxcuUpload, ReadsTheLinksAndTheHostsOwnRefusal) {
    const upload::SxcuRead r = readFixture("Chevereto.sxcu");
    ASSERT_TRUE(r.definition);
    upload::HostReply reply;
    reply.status = 200;
    reply.body =
        R"({"image":{"url":"https://c.example/i/a.png","thumb":{"url":"https://c.example/t.png"},)"
        R"("delete_url":"https://c.example/del/a/s3cr3t"}})";
    // The reply holds two keys named url. The path image.url must lead to the outer one, not to
    // the thumbnail's; image.delete_url gives the deletion link in the same way.
    upload::Links links = upload::readLinks(*r.definition, reply, "/tmp/a.png");
    EXPECT_EQ(links.link, "https://c.example/i/a.png");
    EXPECT_EQ(links.deletionLink, "https://c.example/del/a/s3cr3t");

    // No link: a failure naming the field; a missing deletion link is no failure.
    reply.body = R"({"image":{"thumb":{}}})";
    links = upload::readLinks(*r.definition, reply, "/tmp/a.png");
    EXPECT_TRUE(links.link.isEmpty());
    // The thumbnail's url is gone too, so the message must come from following the path and name
    // it in full.
    EXPECT_TRUE(links.error.contains("„image.url“")) << links.error.toStdString();
    reply.body = R"({"image":{"url":"https://c.example/i/b.png"}})";
    links = upload::readLinks(*r.definition, reply, "/tmp/a.png");
    EXPECT_EQ(links.link, "https://c.example/i/b.png");
    EXPECT_TRUE(links.deletionLink.isEmpty());
    // What is no web address is not handed on.
    reply.body = R"x({"image":{"url":"javascript:alert(1)"}})x";
    // readLinks itself turns such a text down, so its callers never see it as a link.
    EXPECT_TRUE(upload::readLinks(*r.definition, reply, "/tmp/a.png").link.isEmpty());

    reply.status = 400;
    reply.body = R"({"error":{"message":"Invalid API v1 key.","code":100}})";
    // The caller's sentence comes first, then a colon and the host's message in German quotation
    // marks. The message is taken from error.message in the reply; the code 100 beside it is left
    // out.
    EXPECT_EQ(upload::refusalOf(*r.definition, reply, "/tmp/a.png",
                                "der Server antwortet mit dem Status 400"),
              "der Server antwortet mit dem Status 400: „Invalid API v1 key.“");
}

TEST(UploadLog, AppendsOneLinePerUploadForTheUserAlone) {
    TempDir dir;
    const QString log = dir.file("data/Bildfang/uploads.log");
    // UTC makes the expected "Z" time the same in every time zone, and the single digits check the
    // padding: 7:05:09 becomes 07:05:09.
    const QDateTime time(QDate(2026, 12, 17), QTime(7, 5, 9), Qt::UTC);
    ASSERT_TRUE(upload::appendUploadRecord(
        log, {time, "/home/a/Snippet.png", "https://h.example/a.png", "https://h.example/d/1"}));
    // Tabs part the fields and line breaks the records, so both become spaces in the path:
    // "b\tc\nd.png" is logged as "b c d.png". The empty deletion link keeps its tab, so each line
    // has four fields.
    ASSERT_TRUE(upload::appendUploadRecord(
        log, {time, "/home/a/b\tc\nd.png", "https://h.example/b.png", ""}));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "2026-12-17T07:05:09Z\t/home/a/Snippet.png\thttps://h.example/"
                           "a.png\thttps://h.example/d/1\n"
                           "2026-12-17T07:05:09Z\t/home/a/b c d.png\thttps://h.example/b.png\t\n");
    // The log contains deletion links, which are meant for the uploader alone.
    EXPECT_EQ(modeOf(log), 0600);
}
