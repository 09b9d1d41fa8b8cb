#pragma once
// Protection of a secret stored in the settings file: AES-256-GCM under a key
// that belongs to the user, kept in a file only the user can read. The
// program only ever protects; nothing in it reads a protected value back.
#include <QByteArray>
#include <QString>

namespace settings {

class SecretBox {
public:
    // Text protected values start with, so a later format can be told apart.
    static constexpr char kFormat = 1;
    static constexpr int kKeySize = 32;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    // Binds a protected value to its purpose: it cannot stand in for another.
    static QByteArray associatedData() { return QByteArrayLiteral("Bildfang ProxySettings tfPW"); }

    explicit SecretBox(QString keyFile) : keyFile_(std::move(keyFile)) {}
    // "Bildfang/secret.key" in the user's data folder.
    static QString defaultKeyFile();
    const QString& keyFile() const { return keyFile_; }
    // Removes the key file, and its folder when nothing else is in it.
    static void removeKeyFile(const QString& keyFile);

    // Base64 of format, nonce, cipher text and tag. Makes the key (and its
    // folder, for the user alone) on first use. Throws bildfang::Error naming
    // the key file when it cannot be made or is not safe to use.
    QString protect(const QString& secret) const;

private:
    QByteArray loadOrCreateKey() const;

    QString keyFile_;
};

} // namespace settings
