// The upload: the link cut out of the host's reply, and whole uploads from
// the save window to a stand-in host on 127.0.0.1 with a test authority made
// for the run, including the ways such a host can fail.
#include "Tools.h"
#include "app/AppWindows.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ImageView.h"
#include "errors/ErrorWindow.h"
#include "gfx/Bitmap.h"
#include "options/OptionsWindow.h"
#include "save/CurlLibrary.h"
#include "save/SaveWindow.h"
#include "save/Upload.h"
#include "save/UploadTargets.h"
#include "settings/InstallSettings.h"
#include "support/Named.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One reply of the host, the picture type that was saved, and the link expected from both. An
// empty link means that none may be found.
struct LinkCase {
    const char* reply;
    const char* type;
    const char* link;
};

// A port on 127.0.0.1 that was free a moment ago; nobody listens on it now.
int closedPort() {
    // The address asks for port 0, so the kernel picks a free one and getsockname has to tell
    // which. The socket never listens, and after close a connection to the port is refused at once
    // instead of timing out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer and writes the used size back, so it must
    // be set before the call.
    socklen_t length = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    // The port is stored in network byte order; without the conversion the tests would try another
    // port on most machines.
    return ntohs(addr.sin_port);
}

// A file that cannot be read gives no bytes, the same as an empty one. Where that would make a
// comparison meaningless, the tests first assert that something was read.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The raw strings keep the backslashes of the JSON, so the code under test has to remove them:
// a\/b\/Snippet.jpg with type jpg becomes a/b/Snippet.jpg. The link counts only when it ends in
// the selected type and image_html follows it.
TEST(ImageLink, IsCutBetweenTheMarkers) {
    const LinkCase cases[] = {
        {R"({"image_link":"a\/b\/Snippet.jpg","image_html":"x"})", "jpg", "a/b/Snippet.jpg"},
        {R"({"links":{"image_link":"https:\/\/h\/i\/x.png","image_html":"","image_bb":""}})", "png",
         "https://h/i/x.png"},
        // The second marker only before the first: nothing.
        {R"({"x":"a.jpg","image_html":"", "image_link":"h\/a.jpg"})", "jpg", ""},
        // The type in capitals is not the selected type.
        {R"({"image_link":"h\/a.JPG","image_html":""})", "jpg", ""},
        {R"({"image_link":"h\/a.jpg"})", "jpg", ""},
        {"", "jpg", ""},
        {R"(<html>no json</html>)", "png", ""},
    };
    // An expected "" matches a null QString as well as an empty one, so either may stand for no
    // link.
    for (const LinkCase& c : cases)
        EXPECT_EQ(upload::extractImageLink(QString::fromUtf8(c.reply), c.type), c.link) << c.reply;
    // The second argument is a set of characters, not a sequence: each backslash and each slash
    // goes, wherever it stands.
    EXPECT_EQ(upload::RemoveChars("a\\b/c\\", "\\/"), "abc");
    EXPECT_TRUE(upload::isWebLink("https://img.example/x.jpg"));
    // The scheme decides. A host's reply must not be able to make the program open a local file or
    // run a script.
    EXPECT_FALSE(upload::isWebLink("file:///etc/passwd"));
    EXPECT_FALSE(upload::isWebLink("javascript:alert(1)"));
}

// Each TLS library libcurl may be built with reports a refused certificate
// in its own terms; only a result that says the name was wrong may be told
// as such, and whatever is not understood is "not trusted".
TEST(TransferFailure, ARefusedCertificateIsToldByWhatItsTlsLibraryReported) {
    using upload::TlsBackend;
    // The same number means different things to different libraries, so it can only be read
    // together with the backend. 0 points to the name with OpenSSL and GnuTLS but says nothing
    // with NSS; 62 is a name mismatch with OpenSSL alone. 0x42 is two GnuTLS flags together, 0x02
    // for invalid and 0x40 for signer not found.
    const struct {
        const char* what;
        long verifyResult;
        TlsBackend backend;
        bool otherName;
    } cases[] = {
        {"OpenSSL: chain fine, name checked after", 0, TlsBackend::OpenSsl, true},
        {"OpenSSL: unspecified", 1, TlsBackend::OpenSsl, true},
        {"OpenSSL: host name mismatch", 62, TlsBackend::OpenSsl, true},
        {"OpenSSL: issuer unknown here", 20, TlsBackend::OpenSsl, false},
        {"OpenSSL: expired", 10, TlsBackend::OpenSsl, false},
        {"NSS: unknown issuer", -8179, TlsBackend::Nss, false},
        {"NSS: untrusted issuer", -8172, TlsBackend::Nss, false},
        {"NSS: bad certificate domain", -12276, TlsBackend::Nss, true},
        {"NSS: no code", 0, TlsBackend::Nss, false},
        {"GnuTLS: chain fine, name checked after", 0, TlsBackend::GnuTls, true},
        {"GnuTLS: invalid, signer not found", 0x42, TlsBackend::GnuTls, false},
        {"another library", 0, TlsBackend::Other, false},
        {"another library, 62", 62, TlsBackend::Other, false},
    };
    for (const auto& c : cases) {
        // The curl result is the same in every case, so only the verify result and the backend can
        // make the difference between the two sentences.
        const QString text = upload::describeTransferFailure(CURLE_PEER_FAILED_VERIFICATION, 0,
                                                             c.verifyResult, c.backend, {}, 0);
        // The whole text is compared. In the save window's message an opening bracket follows it,
        // which the upload tests further down look for.
        EXPECT_EQ(text, c.otherName ? "das Zertifikat des Servers gilt für einen anderen Namen"
                                    : "dem Zertifikat des Servers wird nicht vertraut")
            << c.what;
    }

    // LibreSSL and BoringSSL are forks of OpenSSL and are treated as such. An unknown, empty or
    // null version text must end as Other, where a refused certificate is always told as not
    // trusted.
    const struct {
        const char* sslVersion;
        TlsBackend backend;
    } names[] = {
        {"OpenSSL/3.0.11", TlsBackend::OpenSsl},
        {"LibreSSL/3.8.2", TlsBackend::OpenSsl},
        {"BoringSSL", TlsBackend::OpenSsl},
        {"GnuTLS/3.7.9", TlsBackend::GnuTls},
        {"NSS/3.87", TlsBackend::Nss},
        // Several built in: the one outside brackets is in use.
        {"(OpenSSL/3.0.11) GnuTLS/3.7.9", TlsBackend::GnuTls},
        {"OpenSSL/3.0.11 (GnuTLS/3.7.9)", TlsBackend::OpenSsl},
        {"wolfSSL/5.5.4", TlsBackend::Other},
        {"", TlsBackend::Other},
        {nullptr, TlsBackend::Other},
    };
    for (const auto& n : names)
        EXPECT_EQ(upload::tlsBackendOf(n.sslVersion), n.backend)
            << (n.sslVersion ? n.sslVersion : "null");
}

// The test authority and two server certificates, made once with openssl:
// one for 127.0.0.1 and one for another host name.
class UploadTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The certificates are only read after that, so
    // all its tests can share them.
    static void SetUpTestSuite() {
        certs_ = std::make_unique<TempDir>();
        const QString d = certs_->path();
        // An ASSERT inside the lambda leaves only the lambda. A failed openssl call is reported
        // with its output, and the calls after it still run.
        auto run = [&](const QStringList& args) {
            const ToolRun r = runTool("openssl", args);
            ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        };
        // The authority must be marked as one and be allowed to sign certificates, or the client
        // may refuse it as an issuer. -nodes leaves the key without a passphrase, so nothing waits
        // for input.
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
             "/CN=Bildfang Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign"});
        // The client connects to a number, so "good" needs an IP entry; a DNS entry would not
        // match. "wrong" is signed by the same authority and differs only in its name, so nothing
        // but the name check can fail.
        for (const auto& [name, san] :
             {std::pair<QString, QString>{"good", "IP:127.0.0.1"},
              std::pair<QString, QString>{"wrong", "DNS:wrong.example"}}) {
            QFile ext(d + "/" + name + ".ext");
            ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
            ext.write(("subjectAltName=" + san + "\nextendedKeyUsage=serverAuth\n").toUtf8());
            // Closed by hand so that the text is on disk before openssl reads it below.
            ext.close();
            run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", d + "/" + name + ".key", "-out", d + "/" + name + ".csr", "-subj",
                 "/CN=" + name});
            // The authority signs the request made just above. -CAcreateserial makes the file of
            // serial numbers, which does not exist yet.
            run({"x509", "-req", "-in", d + "/" + name + ".csr", "-CA", d + "/ca.pem", "-CAkey",
                 d + "/ca.key", "-CAcreateserial", "-out", d + "/" + name + ".pem", "-days", "2",
                 "-extfile", d + "/" + name + ".ext"});
        }
    }
    static void TearDownTestSuite() { certs_.reset(); }

    // Also called by hand at the end of a loop turn and then again by the framework, so it must do
    // no harm when the host is already gone. Waiting after kill matters: server_ cannot be started
    // again while it is still running.
    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    // Starts the stand-in host; returns "127.0.0.1:port".
    QString startServer(const QString& mode, const QString& cert = "good") {
        const QString d = certs_->path();
        server_.setProgram(debianPython());
        // The script is told how to behave, which certificate and key to use, and where to record
        // what it receives.
        server_.setArguments({QString(BILDFANG_SOURCE_DIR) + "/tests/save/https_server.py", mode,
                              d + "/" + cert + ".pem", d + "/" + cert + ".key", record_.path()});
        server_.start();
        // The host prints its port once it has one, so the first line also says that it is up.
        // After ten seconds without a line the result is empty, which callers can assert on.
        if (!server_.waitForReadyRead(10000))
            return {};
        return "127.0.0.1:" + QString::fromLatin1(server_.readLine().trimmed());
    }

    // A program whose save window saves "Snippet.jpg" on its desktop and uploads it to `host`.
    struct Session : Program {
        TempDir home;
        // The key begins with a text that is easy to find again: the tests look for ABCD1234 in
        // the request, where it belongs, and in the error messages, where it must not be.
        Session(const QString& host, const QString& caFile,
                const QString& key = "ABCD1234" + QString(32, 'f')) {
            fake.desktop = home.path();
            saveWindow()->desktopFolder = home.path() + "/";
            // A reference, so the assignments change the program's own settings. The local name
            // hides the method, hence this-> in the call.
            InstallSettings& install = this->install();
            install.uploadHost = host;
            install.apiKey = key;
            install.extraCaFile = caFile;
            // Short limits let a host that fails do so within seconds. Tests that need other
            // limits set them after the session is made and before they save.
            install.connectTimeoutSeconds = 3;
            install.lowSpeedSeconds = 1;
            // The order counts: the drag gives a picture of 40 by 30, saving it as a file brings
            // up the save window, and only then is the upload ticked there.
            drag({10, 10}, {50, 40});
            named<QAction>(viewerWindow(), "saveAsAction")->trigger();
            named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->setChecked(true);
        }
        QString file() const { return home.path() + "/Snippet.jpg"; }
        // Saves and waits for the upload's outcome.
        bool saveAndWait(int ms = 15000) {
            // False means that an upload was still running when the time was up. An upload that
            // failed or never started also gives true, so callers have to check the outcome
            // themselves.
            clickSave();
            return waitForUploads(ms);
        }
        static bool waitForUploads(int ms) {
            QElapsedTimer t;
            t.start();
            // Events must keep running while waiting, because the end of an upload reaches the
            // windows through the event loop.
            while (saveWindow()->uploadsRunning() > 0 && t.elapsed() < ms)
                runEventsFor(20);
            // Asks for the count again instead of the time, so an upload that ends in the last
            // round still counts as finished.
            return saveWindow()->uploadsRunning() == 0;
        }
    };

    QString caFile() const { return certs_->path() + "/ca.pem"; }

    static std::unique_ptr<TempDir> certs_;
    QProcess server_;
    // Made anew for each test, so a missing body.bin proves that no picture arrived during this
    // test.
    TempDir record_;
};

std::unique_ptr<TempDir> UploadTest::certs_;

TEST_F(UploadTest, SendsTheFormAndHandsTheLinkOn) {
    const QString host = startServer("ok");
    ASSERT_FALSE(host.isEmpty());
    Session s(host, caFile());
    // Both options are set away from the next test: the browser is to open the link, and the local
    // file is to go once the upload has succeeded.
    setOption(&settings::OptionState::openInBrowser, true);
    setOption(&settings::OptionState::keepLocalCopy, false);
    s.fake.setClipboardText("vorher");
    ASSERT_TRUE(s.saveAndWait());
    const QString link = "https://img.example/i/abc/Snippet.jpg";
    EXPECT_TRUE(s.errorBoxes.isEmpty()) << s.errorBoxes.join("\n").toStdString();
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(), link);
    EXPECT_EQ(s.fake.clipboardText(), link);
    EXPECT_EQ(s.fake.openedUrls, QStringList{link});
    EXPECT_FALSE(QFileInfo::exists(s.file())); // only online was wanted

    // The host wrote down what reached it, so the request is checked as received and not as the
    // program meant it.
    const QByteArray headers = readAll(record_.file("headers.txt"));
    const QByteArray body = readAll(record_.file("body.bin"));
    EXPECT_TRUE(headers.startsWith("POST /upload_api.php\n")) << headers.toStdString();
    EXPECT_TRUE(headers.contains(
        "Content-Type: multipart/form-data; boundary=---------------------------"));
    EXPECT_TRUE(body.contains("name=\"key\"\r\n\r\nABCD1234ffffffff"));
    EXPECT_TRUE(body.contains("name=\"format\"\r\n\r\njson\r\n"));
    // ff d8 is how a JPEG begins, so the real picture follows the part's blank line.
    EXPECT_TRUE(body.contains("name=\"fileupload\"; filename=\"Snippet.jpg\"\r\nContent-Type: "
                              "image/jpeg\r\n\r\n\xff\xd8"));
    // The order of the fields is fixed: key, format, then the file. A missing field would give -1
    // and pass as the first, which is why their presence is checked before.
    EXPECT_LT(body.indexOf("name=\"key\""), body.indexOf("name=\"format\""));
    EXPECT_LT(body.indexOf("name=\"format\""), body.indexOf("name=\"fileupload\""));
}

TEST_F(UploadTest, KeepsTheFileWhenLocalAndOnlineIsWanted) {
    const QString host = startServer("ok");
    Session s(host, caFile());
    setOption(&settings::OptionState::openInBrowser, false);
    setOption(&settings::OptionState::keepLocalCopy, true);
    ASSERT_TRUE(s.saveAndWait());
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
              "https://img.example/i/abc/Snippet.jpg");
    EXPECT_TRUE(QFileInfo(s.file()).isFile());
    EXPECT_TRUE(s.fake.openedUrls.isEmpty());
}

TEST_F(UploadTest, ALinkNoBrowserTakesIsSaidAndKept) {
    const QString host = startServer("ok");
    Session s(host, caFile());
    setOption(&settings::OptionState::openInBrowser, true);
    // The upload itself succeeds and only opening the link fails. The link must therefore still
    // reach the field and the clipboard, and the message must name it.
    s.fake.openFails = true;
    ASSERT_TRUE(s.saveAndWait());
    const QString link = "https://img.example/i/abc/Snippet.jpg";
    ASSERT_EQ(s.errorBoxes.size(), 1);
    EXPECT_TRUE(s.errorBoxes[0].contains("„" + link + "“")) << s.errorBoxes[0].toStdString();
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(), link);
    EXPECT_EQ(s.fake.clipboardText(), link);
    // The button that opens the link says so as well.
    named<controls::FlatButton>(saveWindow(), "openLinkButton")->click();
    EXPECT_EQ(s.errorBoxes.size(), 2);
}

// The reply to an upload comes late; meanwhile another picture is saved
// under the same name, not to be uploaded. Only the file that was sent may go.
TEST_F(UploadTest, ALateReplyRemovesOnlyTheFileWhoseBytesWereSent) {
    // In this mode the host takes the picture and holds its reply back until a file named
    // "release" appears in the record folder.
    const QString host = startServer("late");
    ASSERT_FALSE(host.isEmpty());
    Session s(host, caFile());
    setOption(&settings::OptionState::openInBrowser, false);
    setOption(&settings::OptionState::keepLocalCopy, false);
    clickSave();
    // The file can be read right after the click: saving is done within it, and only the upload
    // goes on afterwards.
    const QByteArray sent = readAll(s.file());
    ASSERT_FALSE(sent.isEmpty());
    QElapsedTimer t;
    t.start();
    // body.bin shows that the bytes have left the program. Saving the second picture before that
    // would test another case.
    while (!QFileInfo::exists(record_.file("body.bin")) && t.elapsed() < 15000)
        runEventsFor(20);
    ASSERT_TRUE(QFileInfo::exists(record_.file("body.bin"))) << "the host never got the picture";
    ASSERT_EQ(saveWindow()->uploadsRunning(), 1);

    // The same size as the dragged area, 40 by 30, but plain red, so the second file differs from
    // the first in its content.
    gfx::Bitmap other(40, 30);
    other.image().fill(Qt::red);
    named<ImageView>(viewerWindow(), "previewView")->setPicture(other);
    named<ImageView>(viewerWindow(), "previewView")->show();
    // The second save writes to the same path without an upload, while the first upload still
    // waits for its reply.
    named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->setChecked(false);
    clickSave();
    const QByteArray kept = readAll(s.file());
    ASSERT_FALSE(kept.isEmpty());
    // If both files had the same bytes, the last check could not tell which picture was left.
    ASSERT_NE(kept, sent);

    QFile release(record_.file("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(Session::waitForUploads(15000));
    EXPECT_TRUE(s.errorBoxes.isEmpty()) << s.errorBoxes.join("\n").toStdString();
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
              "https://img.example/i/abc/Snippet.jpg");
    // No local copy is wanted, so the finished upload removes what it sent. The path alone cannot
    // decide that: it now holds the red picture, which exists nowhere else.
    EXPECT_EQ(readAll(s.file()), kept) << "the picture that was never uploaded is gone";
}

// A way for the upload to fail and the part of the message that must tell it. cert picks one of
// the two certificates made for the suite by its name.
struct FailureCase {
    const char* what;
    const char* mode; // empty: nobody listens
    const char* cert;
    const char* messagePart;
};

// Success is what allows the program to touch anything: a failed upload must leave the file
// although no local copy is wanted, and put the link field back as it was.
TEST_F(UploadTest, AFailingHostLeavesFileLinkAndClipboardAsTheyWere) {
    const FailureCase cases[] = {
        {"refused", "", "good", "der Server hat die Verbindung abgelehnt ("},
        {"stalls", "stall", "good", "Zeitüberschreitung: der Server antwortet nicht"},
        {"status 500", "status500", "good", "500"},
        {"garbage", "garbage", "good", "keinen Bildlink"},
        {"certificate for another host", "ok", "wrong", "für einen anderen Namen ("},
        // A link that is no web address is no upload: nothing may be handed on or deleted.
        {"javascript: link", "javascript", "good", "keine Webadresse"},
        {"file: link", "file", "good", "keine Webadresse"},
    };
    for (const FailureCase& c : cases) {
        QString host;
        // Looks at the first character: an empty mode starts no host, and the address of a closed
        // port takes its place.
        if (*c.mode) {
            host = startServer(c.mode, c.cert);
        } else {
            host = "127.0.0.1:" + QString::number(closedPort());
        }
        ASSERT_FALSE(host.isEmpty()) << c.what;
        Session s(host, caFile());
        setOption(&settings::OptionState::openInBrowser, true);
        setOption(&settings::OptionState::keepLocalCopy, false);
        named<controls::FlatButton>(saveWindow(), "linkField")
            ->setCaption("https://img.example/frueher.jpg");
        s.fake.setClipboardText("vorher");
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(s.saveAndWait()) << c.what;
        // The session allows 3 seconds to connect and 1 second of silence, so even the stalling
        // host has to be given up well before this.
        EXPECT_LT(t.elapsed(), 10000) << c.what;
        // ASSERT, because the next line reads the first box and there may be none.
        ASSERT_EQ(s.errorBoxes.size(), 1) << c.what;
        EXPECT_TRUE(s.errorBoxes[0].contains(c.messagePart))
            << c.what << ": " << s.errorBoxes[0].toStdString();
        EXPECT_FALSE(s.errorBoxes[0].contains("ABCD1234")) << c.what;
        EXPECT_TRUE(QFileInfo(s.file()).isFile()) << c.what;
        EXPECT_EQ(s.fake.clipboardText(), "vorher") << c.what;
        EXPECT_TRUE(s.fake.openedUrls.isEmpty()) << c.what;
        EXPECT_TRUE(named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->checked()) << c.what;
        EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
                  "https://img.example/frueher.jpg")
            << c.what;
        // The next turn starts server_ again, which needs the old host to be gone. When an ASSERT
        // leaves the loop early, the framework's own call does this.
        TearDown();
    }
}

TEST_F(UploadTest, WithoutTheTestAuthorityTheHostIsNotTrusted) {
    const QString host = startServer("ok");
    // With no extra authority only the system's own ones count, and none of them signed the host's
    // certificate.
    Session s(host, QString());
    ASSERT_TRUE(s.saveAndWait());
    ASSERT_EQ(s.errorBoxes.size(), 1);
    EXPECT_TRUE(s.errorBoxes[0].contains("dem Zertifikat des Servers wird nicht vertraut ("))
        << s.errorBoxes[0].toStdString();
    // The refusal comes during the TLS handshake, before any of the form is sent, so the key stays
    // with the user too.
    EXPECT_FALSE(QFileInfo::exists(record_.file("body.bin")));
}

TEST_F(UploadTest, WithoutAKeyNothingIsSent) {
    const QString host = startServer("ok");
    Session s(host, caFile(), QString());
    // Nothing is under way here, so the wait ends at once; the missing key is told from the click
    // itself.
    ASSERT_TRUE(s.saveAndWait());
    ASSERT_EQ(s.errorBoxes.size(), 1);
    EXPECT_TRUE(s.errorBoxes[0].contains("API-Schlüssel"));
    EXPECT_FALSE(QFileInfo::exists(record_.file("body.bin")));
}

TEST_F(UploadTest, AMissingTlsLibrarySwitchesTheUploadOffAndStillSaves) {
    // Nothing needs to listen at this address, because the missing library ends the upload before
    // any connection.
    Session s("127.0.0.1:1", caFile());
    s.install().tlsLibraries = {"libfehlt.so.9"};
    clickSave();
    EXPECT_TRUE(errorWindow()->isVisible());
    // The program unticks the box itself here, unlike after a failed transfer, where it stays
    // ticked.
    EXPECT_FALSE(named<controls::FlatCheckBox>(saveWindow(), "uploadBox")->checked());
    EXPECT_EQ(saveWindow()->uploadsRunning(), 0);
    EXPECT_TRUE(QFileInfo(s.file()).isFile());
}

TEST_F(UploadTest, AStalledUploadDoesNotHoldUpTheWindowsOrTheEnd) {
    const QString host = startServer("stall");
    // Held by a pointer so that the test can end the program itself, while the clock is still
    // running.
    auto s = std::make_unique<Session>(host, caFile());
    // Replaces the session's limit of 1 second. Otherwise the stalled upload would soon end by
    // itself, and the last check would prove nothing about ending the program.
    s->install().lowSpeedSeconds = 60;
    QElapsedTimer t;
    t.start();
    clickSave();
    // The click must return although the host never answers, so the transfer may not run inside
    // it.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(saveWindow()->uploadsRunning(), 1);
    runEventsFor(300);
    named<QAction>(viewerWindow(), "copyAction")->trigger(); // the windows answer meanwhile
    EXPECT_FALSE(s->fake.clipboardImage().isNull());
    s.reset(); // ending the program cuts the upload short
    // Far below the 60 seconds of the limit, so the upload was cut off and not waited for.
    EXPECT_LT(t.elapsed(), 5000);
}

// A server that sends a few bytes a second passes a one-byte-a-second check
// for ever; the low-speed limit and the deadline end it, each with its own
// words, and the link field says the upload is under way until then.
TEST_F(UploadTest, ATricklingHostEndsAtTheLowSpeedLimitOrTheDeadline) {
    // The limits of one run and the words they must lead to. In each case one limit is tight and
    // the other far away, so the message shows which one took effect.
    struct Case {
        const char* what;
        int lowSpeedBytes, lowSpeedSeconds, totalTimeoutSeconds;
        const char* messagePart;
    };
    // In the first case a few bytes a second satisfy the minimum of 1, so only the deadline of 2
    // seconds can end it. In the second the same trickle stays below 1024 bytes for 1 second, long
    // before the deadline of 60.
    const Case cases[] = {
        {"deadline", 1, 60, 2, "Zeitüberschreitung: das Hochladen dauerte länger als 2 s"},
        {"low speed", 1024, 1, 60,
         "Zeitüberschreitung: der Server antwortet nicht oder zu langsam"},
    };
    for (const Case& c : cases) {
        const QString host = startServer("trickle");
        ASSERT_FALSE(host.isEmpty());
        Session s(host, caFile());
        s.install().lowSpeedBytes = c.lowSpeedBytes;
        s.install().lowSpeedSeconds = c.lowSpeedSeconds;
        s.install().totalTimeoutSeconds = c.totalTimeoutSeconds;
        setOption(&settings::OptionState::keepLocalCopy, false);
        named<controls::FlatButton>(saveWindow(), "linkField")
            ->setCaption("https://img.example/frueher.jpg");
        QElapsedTimer t;
        t.start();
        clickSave();
        // The text must be there as soon as the click returns, before any further events have run.
        EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
                  SaveWindow::kUploadingText)
            << c.what;
        runEventsFor(500);
        EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
                  SaveWindow::kUploadingText)
            << c.what;
        ASSERT_TRUE(s.waitForUploads(10000)) << c.what;
        // Both cases have one limit of 60 seconds, so ending within 5 shows that the tight one did
        // it.
        EXPECT_LT(t.elapsed(), 5000) << c.what;
        ASSERT_EQ(s.errorBoxes.size(), 1) << c.what;
        EXPECT_TRUE(s.errorBoxes[0].contains(c.messagePart))
            << c.what << ": " << s.errorBoxes[0].toStdString();
        // The field gets back the link it showed before, so the earlier caption has to be kept
        // while the upload text stands there.
        EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(),
                  "https://img.example/frueher.jpg")
            << c.what;
        EXPECT_TRUE(QFileInfo(s.file()).isFile()) << c.what;
        TearDown();
    }
}

// libcurl comes in at the first upload; a machine without it, or with a
// library that is not curl, gets a reason instead of a crash.
TEST(CurlLibrary, LoadsOnlyACompleteLibraryAndSaysWhyNot) {
    const upload::CurlLoad real = upload::openCurl(upload::kCurlLibraryFile);
    ASSERT_TRUE(real.ok()) << real.failure.toStdString();
    // The functions are looked up by name when the library is loaded, so a good result must come
    // with the pointers filled in.
    EXPECT_NE(real.functions.easy_init, nullptr);
    EXPECT_NE(real.functions.version_info, nullptr);

    // The first file does not exist. The second is a real library that loads but has none of
    // curl's functions, which is told as being too old. Either message must name the file.
    const struct {
        const char* file;
        const char* says;
    } broken[] = {
        {"libcurl-not-installed.so.4", "kann nicht geladen werden"},
        {"libz.so.1", "zu alt"},
    };
    for (const auto& c : broken) {
        const upload::CurlLoad load = upload::openCurl(c.file);
        EXPECT_FALSE(load.ok()) << c.file;
        EXPECT_TRUE(load.failure.contains(QString::fromUtf8(c.says))) << load.failure.toStdString();
        EXPECT_TRUE(load.failure.contains(QString::fromUtf8(c.file))) << load.failure.toStdString();
    }
}

// A target the user added, chosen in the options: the save window sends as
// its definition says, shows the link, and on the host's refusal keeps the
// file, the link and the clipboard as they were, with the host's own words.
TEST_F(UploadTest, AChosenTargetSendsAsItsDefinitionSays) {
    const QString host = startServer("token");
    ASSERT_FALSE(host.isEmpty());
    TempDir dir;
    // Writes a definition and adds it to the user's default folder. The multi-argument form of
    // arg() fills all three places in one pass, so a % in a value is not taken for another place.
    const auto addTarget = [&](const QString& name, const QString& token) {
        QFile f(dir.file(name + ".sxcu"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString(R"({"Name":"%1","RequestURL":"https://%2/upload.php",)"
                        R"("FileFormName":"datei","Arguments":{"token":"%3"},)"
                        R"("URL":"{json:url}","ErrorMessage":"{json:message}"})")
                    .arg(name, host, token)
                    .toUtf8());
        // Closed first, so that addDefinition reads the complete file.
        f.close();
        const upload::Added added = upload::addDefinition(f.fileName());
        EXPECT_TRUE(added.ok()) << added.refusal.toStdString();
    };
    addTarget("Eigener Host", "geheim-123");
    addTarget("Falscher Schluessel", "falsch-456");

    Session s(host, caFile(), QString()); // the built-in host's key is not needed
    setOption(&settings::OptionState::keepLocalCopy, false);
    setUploadTarget("Eigener Host");
    ASSERT_TRUE(s.saveAndWait());
    EXPECT_TRUE(s.errorBoxes.isEmpty()) << s.errorBoxes.join("\n").toStdString();
    const QString link = "https://bilder.test/t/Snippet.jpg";
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(), link);
    EXPECT_EQ(s.fake.clipboardText(), link);
    EXPECT_FALSE(QFileInfo::exists(s.file())); // only online was wanted
    // The path comes from the definition; the built-in host is sent to /upload_api.php instead.
    EXPECT_TRUE(readAll(record_.file("headers.txt")).startsWith("POST /upload.php\n"));

    // The same host with a token it does not accept. It answers with status 403 and a message,
    // which the ErrorMessage field of the definition leads to.
    setUploadTarget("Falscher Schluessel");
    s.fake.setClipboardText("vorher");
    ASSERT_TRUE(s.saveAndWait());
    ASSERT_EQ(s.errorBoxes.size(), 1);
    EXPECT_TRUE(s.errorBoxes[0].contains("Status 403: „bad token“"))
        << s.errorBoxes[0].toStdString();
    // The token is a secret like the key, so it may not appear in a message the user might pass
    // on.
    EXPECT_FALSE(s.errorBoxes[0].contains("falsch-456"));
    // The first upload removed the file; this save wrote it again, and the failure must leave it
    // there.
    EXPECT_TRUE(QFileInfo(s.file()).isFile());
    EXPECT_EQ(s.fake.clipboardText(), "vorher");
    EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(), link);

    // A host on this machine may take plain HTTP.
    {
        // A process of its own, since server_ is still running with TLS. The dashes stand in the
        // places of certificate and key, which plain HTTP does not need.
        QProcess plain;
        plain.setProgram(debianPython());
        plain.setArguments({QString(BILDFANG_SOURCE_DIR) + "/tests/save/https_server.py",
                            "token,http", "-", "-", record_.path()});
        plain.start();
        ASSERT_TRUE(plain.waitForReadyRead(10000));
        const QString port = QString::fromLatin1(plain.readLine().trimmed());
        QFile f(dir.file("plain.sxcu"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QString(
                R"({"Name":"Lokal","RequestURL":"http://127.0.0.1:%1/upload.php",)"
                R"("FileFormName":"datei","Arguments":{"token":"geheim-123"},"URL":"{json:url}"})")
                .arg(port)
                .toUtf8());
        f.close();
        ASSERT_TRUE(upload::addDefinition(f.fileName()).ok());
        setUploadTarget("Lokal");
        ASSERT_TRUE(s.saveAndWait());
        // Still only the box from the refused token: the upload over plain HTTP added none.
        EXPECT_EQ(s.errorBoxes.size(), 1) << s.errorBoxes.join("\n").toStdString();
        EXPECT_EQ(named<controls::FlatButton>(saveWindow(), "linkField")->caption(), link);
        plain.kill();
        plain.waitForFinished();
        // Emptied so that the count below starts from nothing again.
        s.errorBoxes.clear();
    }

    // A chosen target whose definition is gone is said, not replaced by another.
    setUploadTarget("Verschwunden");
    // No upload starts for a target that cannot be found, so the wait ends at once and the message
    // has to name the target.
    ASSERT_TRUE(s.saveAndWait());
    ASSERT_EQ(s.errorBoxes.size(), 1);
    EXPECT_TRUE(s.errorBoxes[0].contains("„Verschwunden“")) << s.errorBoxes[0].toStdString();
}
