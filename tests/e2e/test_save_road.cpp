// The real program under Xvfb: a cut, "Speichern unter" from the viewer's
// menu, and a save with the upload switch on, sent to a stand-in host on
// 127.0.0.1 whose authority openssl makes for the run.
#include "support/Bildfang.h"
#include "support/TestHost.h"
#include "support/XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SaveRoad, SavesFromTheViewerAndUploadsTheFile) {
    QTemporaryDir certs, record, install, home;
    ASSERT_TRUE(makeCertificates(certs.path()));

    QProcess server;
    server.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {QString(BILDFANG_SOURCE_DIR) + "/tests/save/https_server.py", "ok",
                  certs.path() + "/server.pem", certs.path() + "/server.key", record.path()});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QString port = QString::fromLatin1(server.readLine().trimmed());

    // install.ini lies beside the executable, so the program runs from a copy.
    const QString program = install.filePath("bildfang");
    ASSERT_TRUE(QFile::copy(builtProgram("bildfang"), program));
    QFile ini(install.filePath("install.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Upload]\r\nHost=127.0.0.1:" + port + "\r\nApiKey=ABCD1234" + QString(32, 'e') +
               "\r\nCaFile=" + certs.path() + "/ca.pem\r\nConnectTimeout=3\r\nLowSpeedTime=5\r\n")
                  .toUtf8());
    ini.close();
    const QString desktop = home.filePath("Desktop");
    QDir().mkpath(desktop);

    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    x.start(program, {}, {"HOME=" + home.path()});
    const auto visible = [&](const QString& title) {
        return x.run("xdotool", {"search", "--onlyvisible", "--name", title})
            .out.split('\n', Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(waitFor([&] { return !visible("^Bildfang - Ausschnitt").isEmpty(); }));
    QThread::msleep(500);
    for (const QStringList& step :
         {QStringList{"mousemove", "300", "300"}, QStringList{"mousedown", "1"},
          QStringList{"mousemove", "400", "380"}, QStringList{"mousemove", "500", "450"},
          QStringList{"mouseup", "1"}}) {
        x.run("xdotool", step);
        QThread::msleep(150);
    }
    ASSERT_TRUE(waitFor([&] { return visible("^Bildfang - Ausschnitt").isEmpty(); }));
    QThread::msleep(500);

    // The viewer's "&Datei" menu by its access key; its first item is "Speichern unter".
    QString viewer;
    for (const QString& id : visible("^Bildfang$"))
        if (!x.run("xdotool", {"getwindowgeometry", id}).out.contains("249x98"))
            viewer = id;
    ASSERT_FALSE(viewer.isEmpty());
    x.run("xdotool", {"windowfocus", "--sync", viewer});
    QThread::msleep(200);
    x.run("xdotool", {"key", "alt+d"});
    QThread::msleep(400);
    x.run("xdotool", {"key", "Return"});
    QString saveWindow;
    ASSERT_TRUE(waitFor([&] {
        const QStringList found = visible("^ $");
        saveWindow = found.isEmpty() ? QString() : found.front();
        return !saveWindow.isEmpty();
    }));
    QThread::msleep(300);

    // "Hochladen", then "Speichern", where a user clicks them.
    const auto clickAt = [&](int cx, int cy) {
        x.run("xdotool",
              {"mousemove", "--window", saveWindow, QString::number(cx), QString::number(cy)});
        QThread::msleep(150);
        x.run("xdotool", {"click", "1"});
        QThread::msleep(200);
    };
    clickAt(234, 20);
    clickAt(178, 106);

    const QString file = desktop + "/Snippet.jpg";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).isFile(); }));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(record.filePath("body.bin")); }));
    QThread::msleep(300);
    const QByteArray body = readAll(record.filePath("body.bin"));
    const QByteArray jpeg = readAll(file);
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(200, 150));
    EXPECT_TRUE(
        body.contains("filename=\"Snippet.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg));
    EXPECT_TRUE(body.contains("name=\"key\"\r\n\r\nABCD1234eeee"));

    // The link reaches the clipboard; the file stays ("lokal & online" is on by default).
    QString clipboard;
    EXPECT_TRUE(waitFor([&] {
        clipboard = x.run("xclip", {"-selection", "clipboard", "-o"}).out;
        return clipboard == "https://img.example/i/abc/Snippet.jpg";
    })) << clipboard.toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
    server.kill();
    server.waitForFinished();
}

// "Snippet" is proposed every time: a second capture saved the same way must
// not take the first picture without a word.
TEST(SaveRoad, AsksBeforeReplacingAFileAndNeinKeepsItByteForByte) {
    QTemporaryDir home;
    const QString desktop = home.filePath("Desktop");
    QDir().mkpath(desktop);
    const QString file = desktop + "/Snippet.jpg";
    const QByteArray kept = "the picture kept from before, not a JPEG at all";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
    }

    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x, {"HOME=" + home.path()});
    const QString viewer = app.cut(QRect(300, 200, 200, 150));
    ASSERT_FALSE(viewer.isEmpty());
    app.xdo({"windowfocus", "--sync", viewer, "key", "alt+d", "Return"}); // "Speichern unter"
    ASSERT_TRUE(waitFor([&] { return !app.windows("^ $").isEmpty(); }));
    const QString saveWindow = app.windows("^ $").value(0);
    const auto clickSpeichern = [&] {
        app.xdo({"mousemove", "--window", saveWindow, "178", "106", "click", "1"});
    };
    // The question is the program's other window titled "Bildfang" that is neither
    // the viewer nor the main window.
    const auto question = [&] {
        for (const QString& id : app.windows("^Bildfang$"))
            if (id != viewer && id != app.mainWindow())
                return id;
        return QString();
    };

    clickSpeichern();
    QString box;
    ASSERT_TRUE(waitFor([&] { return !(box = question()).isEmpty(); }));
    app.xdo({"windowfocus", "--sync", box, "key", "alt+n"}); // "Nein"
    ASSERT_TRUE(waitFor([&] { return question().isEmpty(); }));
    EXPECT_EQ(readAll(file), kept);

    clickSpeichern();
    ASSERT_TRUE(waitFor([&] { return !(box = question()).isEmpty(); }));
    app.xdo({"windowfocus", "--sync", box, "key", "alt+j"}); // "Ja"
    ASSERT_TRUE(
        waitFor([&] { return QImage::fromData(readAll(file), "JPEG").size() == QSize(200, 150); }));

    // The snippet's own file again: replaced without a question.
    QFile::remove(file);
    QFile(file).open(QIODevice::WriteOnly); // an empty stand-in the save must fill
    clickSpeichern();
    EXPECT_TRUE(
        waitFor([&] { return QImage::fromData(readAll(file), "JPEG").size() == QSize(200, 150); }));
    EXPECT_TRUE(question().isEmpty());
}
