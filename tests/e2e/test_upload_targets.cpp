// Uploads to hosts of the user's own, the way a user sets them up: a .sxcu
// definition added with --add-uploader, chosen in the settings, and used
// from the save window ("Hochladen", "Speichern") and with --upload. The
// stand-in host on 127.0.0.1 plays one host style per run and checks that
// the request is the one the definition describes.
#include "support/Bildfang.h"
#include "support/TestHost.h"
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Style {
    const char* mode;         // the host's style (https_server.py)
    const char* name;         // the definition's name
    const char* definition;   // with PORT for the host's port
    const char* linkBase;     // the link is this and the file's name
    const char* deletionBase; // empty: the host gives no deletion link
    const char* request;      // what the host must have been sent (its headers or body)
};

const Style kStyles[] = {
    {"token", "Token-Host",
     R"({"Version":"15.0.0","Name":"Token-Host","DestinationType":"ImageUploader, FileUploader",
        "RequestMethod":"POST","RequestURL":"https://127.0.0.1:PORT/upload.php",
        "Body":"MultipartFormData","FileFormName":"datei","Arguments":{"token":"geheim-123"},
        "URL":"{json:url}","ErrorMessage":"{json:message}"})",
     "https://bilder.test/t/", "", "name=\"token\"\r\n\r\ngeheim-123\r\n"},
    {"bearer", "Bearer-Host",
     R"({"Name":"Bearer-Host","DestinationType":"ImageUploader","RequestMethod":"POST",
        "RequestURL":"https://127.0.0.1:PORT/api/v1/upload",
        "Headers":{"Authorization":"Bearer abc.def"},"Body":"MultipartFormData",
        "FileFormName":"file","URL":"{json:data.files[0].links.view}"})",
     "https://bilder.test/b/", "", "Authorization: Bearer abc.def"},
    {"put", "Put-Host",
     R"({"Name":"Put-Host","DestinationType":"ImageUploader","RequestMethod":"PUT",
        "RequestURL":"https://127.0.0.1:PORT/u/{filename}","Body":"Binary","URL":"{response}"})",
     "https://bilder.test/p/", "", "PUT /u/"},
    // The older spelling, as many published files still have it.
    {"deletion", "Loesch-Host",
     R"({"Name":"Loesch-Host","DestinationType":"ImageUploader","RequestType":"POST",
        "RequestURL":"https://127.0.0.1:PORT/api/1/upload","FileFormName":"image",
        "URL":"$json:image.url$","DeletionURL":"$json:image.delete_url$"})",
     "https://bilder.test/d/", "https://bilder.test/delete/", "POST /api/1/upload"},
    {"location", "Location-Host",
     R"({"Name":"Location-Host","RequestURL":"https://127.0.0.1:PORT/up",
        "Body":"MultipartFormData","FileFormName":"file","URL":"{header:Location}"})",
     "https://bilder.test/l/", "", "POST /up"},
};

class UploadTargets : public ::testing::TestWithParam<Style> {};

} // namespace

TEST_P(UploadTargets, FromTheSaveWindowAndTheCommandLine) {
    const Style& style = GetParam();
    TestHost host(style.mode);
    ASSERT_TRUE(host.ok());
    QTemporaryDir install, home;
    // install.ini lies beside the executable, so the program runs from a copy,
    // with its clipboard helper beside it.
    const QString program = install.filePath("bildfang");
    ASSERT_TRUE(QFile::copy(builtProgram("bildfang"), program));
    ASSERT_TRUE(
        QFile::copy(builtProgram("bildfang-clipboard"), install.filePath("bildfang-clipboard")));
    ASSERT_TRUE(writeFile(
        install.filePath("install.ini"),
        ("[Upload]\r\nCaFile=" + host.caFile() + "\r\nConnectTimeout=3\r\nLowSpeedTime=5\r\n")
            .toUtf8()));
    const QString config = home.filePath(".config");
    const QString data = home.filePath(".local/share");
    const QStringList env{"HOME=" + home.path(),
                          "XDG_CONFIG_HOME=" + config,
                          "XDG_DATA_HOME=" + data,
                          "LANG=de_DE.UTF-8",
                          "LC_ALL=",
                          "LANGUAGE="};

    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();

    // Added as a user adds it: the name is said, the copy is the user's alone.
    const QString definition = home.filePath("host.sxcu");
    ASSERT_TRUE(
        writeFile(definition, QByteArray(style.definition).replace("PORT", host.port().toUtf8())));
    const XServer::Result added = x.run(program, {"--add-uploader", definition}, 20000, env);
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, QString("Upload-Ziel „%1“ hinzugefügt.\n").arg(style.name));
    const QFileInfoList copies =
        QDir(config + "/Bildfang/Uploaders").entryInfoList({"*.sxcu"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].permissions() & 0x0077, 0) << "others may read the definition";
    const XServer::Result listed = x.run(program, {"--list-uploaders"}, 20000, env);
    EXPECT_TRUE(listed.out.contains(QString(style.name) + "\n")) << listed.out.toStdString();

    // --upload: the link on standard output and, after the end, on the clipboard.
    const QString picture = home.filePath("bild.png");
    ASSERT_TRUE(x.grab(QRect(0, 0, 64, 48)).save(picture, "PNG"));
    const QString cliLink = style.linkBase + QString("bild.png");
    const XServer::Result sent =
        x.run(program, {"--upload", picture, "--uploader", style.name}, 30000, env);
    ASSERT_EQ(sent.code, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, cliLink + "\n");
    QString clipboard;
    EXPECT_TRUE(waitFor([&] {
        clipboard = x.run("xclip", {"-selection", "clipboard", "-o"}).out;
        return clipboard == cliLink;
    })) << clipboard.toStdString();
    const QByteArray request = host.requestHeaders() + host.requestBody();
    EXPECT_TRUE(request.contains(style.request)) << request.left(600).toStdString();
    EXPECT_TRUE(host.requestBody().contains(readAll(picture)));
    EXPECT_TRUE(QFileInfo(picture).isFile()); // the user's own picture stays

    // The save window, with the target chosen in the stored settings.
    ASSERT_TRUE(
        writeFile(config + "/Bildfang/Settings/Settings.ini",
                  QString("[PickHostSettings]\r\nUploader=%1\r\n").arg(style.name).toUtf8()));
    QDir().mkpath(home.filePath("Desktop"));
    Bildfang app(x, env, program);
    const QString viewer = app.cut(QRect(300, 200, 200, 150));
    ASSERT_FALSE(viewer.isEmpty());
    app.xdo({"windowfocus", "--sync", viewer, "key", "alt+d", "Return"}); // "Speichern unter"
    ASSERT_TRUE(waitFor([&] { return !app.windows("^ $").isEmpty(); }));
    const QString saveWindow = app.windows("^ $").value(0);
    app.xdo({"mousemove", "--window", saveWindow, "234", "20", "click", "1"});  // "Hochladen"
    app.xdo({"mousemove", "--window", saveWindow, "178", "106", "click", "1"}); // "Speichern"
    const QString file = home.filePath("Desktop/Snippet.jpg");
    const QString windowLink = style.linkBase + QString("Snippet.jpg");
    EXPECT_TRUE(waitFor([&] { return app.clipboardText() == windowLink.toUtf8(); }, 20000))
        << app.clipboardText().toStdString();
    EXPECT_TRUE(host.requestBody().contains(readAll(file)));
    EXPECT_TRUE(QFileInfo(file).isFile()); // "lokal & online" is on by default

    // Both uploads are on record, with the deletion link where the host gives one.
    const QStringList lines =
        QString::fromUtf8(readAll(data + "/Bildfang/uploads.log")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QString deletion =
        *style.deletionBase ? style.deletionBase + QString("bild.png/k3y") : "";
    EXPECT_EQ(lines[0].section('\t', 1), picture + "\t" + cliLink + "\t" + deletion);
    const QString windowDeletion =
        *style.deletionBase ? style.deletionBase + QString("Snippet.jpg/k3y") : "";
    EXPECT_EQ(lines[1].section('\t', 1), file + "\t" + windowLink + "\t" + windowDeletion);
    EXPECT_EQ(QFileInfo(data + "/Bildfang/uploads.log").permissions() & 0x0077, 0);
}

INSTANTIATE_TEST_SUITE_P(HostStyles, UploadTargets, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<Style>& info) {
                             return std::string(info.param.mode);
                         });

// A refused definition is said in the locale's language, naming what is
// wrong, and nothing is kept.
TEST(UploadTargetsRefused, AddUploaderNamesWhatItRefuses) {
    QTemporaryDir home;
    const QString config = home.filePath(".config");
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"Name":"G","RequestMethod":"GET","RequestURL":"https://h.example/u"})",
         "RequestMethod „GET“"},
        {R"({"Name":"J","RequestURL":"https://h.example/u","Body":"JSON","Data":"{}"})",
         "Body „JSON“"},
        {R"({"Name":"P","RequestURL":"https://h.example/u","FileFormName":"f","URL":"{prompt:Link}"})",
         "„{prompt:Link}“"},
    };
    for (const auto& c : cases) {
        const QString file = home.filePath("bad.sxcu");
        ASSERT_TRUE(writeFile(file, c.json));
        for (const char* lang : {"de_DE.UTF-8", "C.UTF-8"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", config);
            env.insert("LANG", lang);
            env.remove("LC_ALL");
            env.remove("LANGUAGE");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            p.setProcessEnvironment(env);
            p.start(builtProgram("bildfang"), {"--add-uploader", file});
            ASSERT_TRUE(p.waitForFinished(20000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 1) << c.json;
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << err.toStdString();
            EXPECT_TRUE(err.startsWith(*lang == 'd' ? "bildfang: „" : "bildfang: '"))
                << err.toStdString();
        }
    }
    EXPECT_TRUE(QDir(config + "/Bildfang/Uploaders").entryList(QDir::Files).isEmpty());
}

// A file manager opens a .sxcu with us: it is added, and a window says so.
TEST(UploadTargetsOpened, AnOpenedDefinitionIsAddedAndSaidInAWindow) {
    QTemporaryDir home;
    const QString config = home.filePath(".config");
    const QString file = home.filePath("Mein Host.sxcu");
    ASSERT_TRUE(writeFile(file, R"({"Name":"Mein Host","RequestURL":"https://h.example/u",)"
                                R"("FileFormName":"file","URL":"{json:link}"})"));
    XServer x;
    ASSERT_TRUE(x.ok());
    QProcess* app = x.start(builtProgram("bildfang"), {file},
                            {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + config});
    QString box;
    ASSERT_TRUE(
        waitFor([&] { return !(box = x.visibleWindows("^Bildfang$").value(0)).isEmpty(); }));
    EXPECT_EQ(QDir(config + "/Bildfang/Uploaders").entryList({"*.sxcu"}, QDir::Files),
              QStringList{"Mein Host.sxcu"});
    x.run("xdotool", {"windowfocus", "--sync", box, "key", "Return"}); // "OK"
    ASSERT_TRUE(app->waitForFinished(10000));
    EXPECT_EQ(app->exitCode(), 0);
}
