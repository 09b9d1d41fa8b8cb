#pragma once
// The stand-in image host of the upload tests (tests/save/https_server.py)
// on 127.0.0.1, with a test authority and a certificate for 127.0.0.1 that
// openssl makes for the run.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestHost {
public:
    // `mode` as the server's usage says ("ok", "token", "put", …).
    explicit TestHost(const QString& mode);
    ~TestHost();
    bool ok() const { return !port_.isEmpty(); }
    QString port() const { return port_; }
    QString caFile() const { return certs_.filePath("ca.pem"); }
    // What the host was last sent.
    QByteArray requestHeaders() const;
    QByteArray requestBody() const;
    QString recordFile(const QString& name) const { return record_.filePath(name); }

private:
    QTemporaryDir certs_;
    QTemporaryDir record_;
    QProcess server_;
    QString port_;
};

// A test authority and a certificate for 127.0.0.1 signed by it, in `folder`
// (ca.pem, server.pem, server.key).
bool makeCertificates(const QString& folder);
