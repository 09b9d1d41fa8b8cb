/*
 * Makes a short-lived certificate chain with the openssl command line, then runs a Python HTTPS
 * server on it as a child process. The constructor does this in a fixed order: certificates,
 * server start, then the first line the server prints, which is taken as its port. When a step
 * fails, the port stays empty, and ok() reports just that. The request getters read the server's
 * record files afresh on each call, so they give an empty array until a file exists.
 */
#include "support/TestHost.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

bool openssl(const QStringList& args) {
    QProcess p;
    p.start("openssl", args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool makeCertificates(const QString& d) {
    QFile ext(d + "/server.ext");
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    // Closing writes out the buffered text; openssl opens this file by name in the last step
    // below.
    ext.close();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The order matters: signing needs both the authority's key and the request, and && stops at
    // the first failing step.
    return openssl(QStringList{"req", "-x509"} + ec +
                   QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2",
                               "-subj", "/CN=Bildfang Test CA", "-addext",
                               "basicConstraints=critical,CA:TRUE"}) &&
           openssl(QStringList{"req"} + ec +
                   QStringList{"-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj",
                               "/CN=server"}) &&
           openssl({"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
                    d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2",
                    "-extfile", d + "/server.ext"});
}

TestHost::TestHost(const QString& mode) {
    if (!makeCertificates(certs_.path()))
        return;
    server_.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                  {QString(BILDFANG_SOURCE_DIR) + "/tests/save/https_server.py", mode,
                   certs_.filePath("server.pem"), certs_.filePath("server.key"), record_.path()});
    if (server_.waitForReadyRead(10000))
        port_ = QString::fromLatin1(server_.readLine().trimmed());
}

TestHost::~TestHost() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished();
    }
}

QByteArray TestHost::requestHeaders() const {
    return readAll(record_.filePath("headers.txt"));
}

QByteArray TestHost::requestBody() const {
    return readAll(record_.filePath("body.bin"));
}
