/*
 * Turns a secret into encrypted Base64 text under a key file that is made on first use.
 * SecretBox::protect gets the key through loadOrCreateKey and loadKey, which opens the file, has
 * createKey make it if it is missing, and lets readKey check and read it. Then seal encrypts with
 * functions taken from the CryptoLibrary. Failures on this path end in fail, which throws an error
 * naming the key file.
 */
#include "settings/SecretBox.h"

#include "platform/posix/SystemError.h"

#include "base/Errors.h"
#include "platform/posix/UserFolders.h"
#include "settings/CryptoLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

[[noreturn]] void fail(const QString& keyFile, const QString& why) {
    throw bildfang::Error(
        QStringLiteral("Der Schlüssel \"%1\" zum Schutz des Passworts ist nicht verwendbar: %2")
            .arg(QDir::toNativeSeparators(keyFile), why)
            .toStdString());
}

QString systemMessage(int error) {
    return platform::systemErrorText(error);
}

// Wipes the key from memory however the function is left.
struct Wiped {
    QByteArray bytes;
    // explicit_bzero is not optimised away as a plain memset could be. data() detaches a shared
    // QByteArray, and then only the new copy would be wiped, so the bytes given to Wiped must have
    // no other owner.
    ~Wiped() {
        if (!bytes.isEmpty())
            ::explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};

// The library that holds the cipher, loaded at the first protection.
const CryptoLibrary& cryptoFor(const QString& keyFile) {
    QString why;
    const CryptoLibrary* library = crypto(&why);
    if (!library)
        fail(keyFile, why);
    return *library;
}

// The checks use the open descriptor, not the path, so the file that is checked is the one that is
// read even if its name is replaced meanwhile. The caller keeps the descriptor and closes it.
QByteArray readKey(const QString& keyFile, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(keyFile, systemMessage(errno));
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        fail(keyFile, QStringLiteral("Die Datei gehört nicht diesem Benutzer."));
    // 077 covers all rights of group and others: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused.
    if ((st.st_mode & 077) != 0)
        fail(keyFile, QStringLiteral("Andere Benutzer dürfen die Datei lesen."));
    // One byte more than a key, so that a file that is too long is noticed: 32 bytes stop at 32,
    // while a file of 40 fills all 33 and is refused below.
    QByteArray key(SecretBox::kKeySize + 1, '\0');
    qsizetype got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, static_cast<size_t>(key.size() - got));
        // A signal interrupted the read before any data came; that is no failure, so the read is
        // repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(keyFile, systemMessage(errno));
        if (n == 0)
            break;
        got += n;
    }
    if (got != SecretBox::kKeySize) {
        ::explicit_bzero(key.data(), static_cast<size_t>(key.size()));
        fail(keyFile, QStringLiteral("Die Datei ist beschädigt."));
    }
    key.truncate(SecretBox::kKeySize);
    return key;
}

// The key appears complete or not at all: it is written to a private temporary
// file and linked to its name, which fails if another process was first.
void createKey(const QString& keyFile, const CryptoLibrary& crypto) {
    const QFileInfo info(keyFile);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Only the parents are made with default rights. The last folder, which holds the key, is made
    // by mkdir for the user alone; one that already exists keeps its rights.
    if (!QDir().mkpath(QFileInfo(info.absolutePath()).absolutePath()))
        fail(keyFile, QStringLiteral("Der Ordner kann nicht erstellt werden."));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        fail(keyFile, systemMessage(errno));

    Wiped key{QByteArray(SecretBox::kKeySize, '\0')};
    if (crypto.rand_bytes(reinterpret_cast<unsigned char*>(key.bytes.data()),
                          SecretBox::kKeySize) != 1)
        fail(keyFile, QStringLiteral("Es sind keine Zufallszahlen verfügbar."));

    // The temporary file is in the key's own folder because link cannot cross file systems.
    // mkostemp replaces the X's in place, so temp then holds the real name for link and unlink.
    QByteArray temp = folder + "/.secret.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        fail(keyFile, systemMessage(errno));
    // Keeps the first failure instead of throwing at once, so the descriptor is closed and the
    // temporary name removed before fail is called. fsync comes before link, so the key's bytes
    // are on disk before its name appears.
    int error = 0;
    // Whichever call fails leaves its own errno: the same body is right twice.
    if (::fchmod(fd, 0600) != 0)
        error = errno; // NOLINT(bugprone-branch-clone)
    else if (const ssize_t n = ::write(fd, key.bytes.constData(), SecretBox::kKeySize); n < 0)
        error = errno;
    else if (n != SecretBox::kKeySize)
        error = EIO; // 32 bytes to a fresh file go in one piece or not at all
    else if (::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    // EEXIST means another process has made the key first. That is no error: loadKey opens the
    // file by name again and uses that key.
    if (!error && ::link(temp.constData(), QFile::encodeName(keyFile).constData()) != 0 &&
        errno != EEXIST)
        error = errno;
    ::unlink(temp.constData());
    if (error)
        fail(keyFile, systemMessage(error));
}

QByteArray loadKey(const QString& keyFile, const CryptoLibrary& crypto) {
    const QByteArray path = QFile::encodeName(keyFile);
    // Only a missing file leads to a new key. O_NOFOLLOW makes a symbolic link fail with another
    // error, which is reported.
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        createKey(keyFile, crypto);
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        fail(keyFile, systemMessage(errno));
    try {
        QByteArray key = readKey(keyFile, fd);
        ::close(fd);
        return key;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

// Writes the cipher text and then the tag to `out`.
bool seal(const CryptoLibrary& crypto, const QByteArray& key, const unsigned char* nonce,
          const QByteArray& plain, unsigned char* out) {
    // The context goes back through the library's own free function on every return below.
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(crypto.cipher_ctx_new(),
                                                                         crypto.cipher_ctx_free);
    if (!ctx)
        return false;
    const QByteArray aad = SecretBox::associatedData();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    int len = 0;
    // The order is fixed: cipher, nonce length, then key and nonce, which is read with that
    // length. The update without an output buffer feeds the associated data, which the tag covers
    // but the output does not contain.
    if (crypto.encrypt_init_ex(ctx.get(), crypto.aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        crypto.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, SecretBox::kNonceSize, nullptr) !=
            1 ||
        crypto.encrypt_init_ex(ctx.get(), nullptr, nullptr, keyBytes, nonce) != 1 ||
        crypto.encrypt_update(ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(aad.constData()),
                              static_cast<int>(aad.size())) != 1 ||
        crypto.encrypt_update(ctx.get(), out, &len,
                              reinterpret_cast<const unsigned char*>(plain.constData()),
                              static_cast<int>(plain.size())) != 1)
        return false;
    // Each update overwrites len, so it now holds the cipher text's length alone. GCM adds no
    // padding: 5 bytes of plain text give 5 of cipher text, and the tag follows at out + 5.
    int written = len;
    if (crypto.encrypt_final_ex(ctx.get(), out + written, &len) != 1)
        return false;
    written += len;
    return crypto.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, SecretBox::kTagSize,
                                  out + written) == 1;
}

} // namespace

QString SecretBox::defaultKeyFile() {
    const QString data = platform::dataHome();
    if (data.isEmpty())
        return {};
    return QDir::toNativeSeparators(data + QStringLiteral("/Bildfang/secret.key"));
}

// Values protected under the removed key can no longer be decrypted by anyone; the next protect
// makes a new key.
void SecretBox::removeKeyFile(const QString& keyFile) {
    if (keyFile.isEmpty())
        return;
    QFile::remove(keyFile);
    QDir().rmdir(QFileInfo(keyFile).path()); // only when empty
}

QByteArray SecretBox::loadOrCreateKey() const {
    if (keyFile_.isEmpty())
        fail(keyFile_, QStringLiteral("Der Datenordner des Benutzers ist unbekannt."));
    // The library is loaded before loadKey runs, so no key file is made when the cipher is
    // unavailable.
    return loadKey(keyFile_, cryptoFor(keyFile_));
}

QString SecretBox::protect(const QString& secret) const {
    const Wiped key{loadOrCreateKey()};
    const Wiped plain{secret.toUtf8()};
    // A secret of 5 bytes takes 1 + 12 + 5 + 16 = 34: format at 0, nonce at 1, cipher text at 13,
    // tag at 18.
    QByteArray sealed(1 + kNonceSize + plain.bytes.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = kFormat;
    unsigned char* nonce = out + 1;
    const CryptoLibrary& library = cryptoFor(keyFile_);
    // Drawn anew for each call, since GCM loses its protection when a nonce is repeated under the
    // same key.
    if (library.rand_bytes(nonce, kNonceSize) != 1)
        fail(keyFile_, QStringLiteral("Es sind keine Zufallszahlen verfügbar."));
    if (!seal(library, key.bytes, nonce, plain.bytes, nonce + kNonceSize))
        fail(keyFile_, QStringLiteral("Die Verschlüsselung ist fehlgeschlagen."));
    return QString::fromLatin1(sealed.toBase64());
}

} // namespace settings
