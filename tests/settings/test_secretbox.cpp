/*
 * Checks how SecretBox seals a text with a key file it creates on first use, which key files it
 * refuses, and how libcrypto is loaded at run time. The helper open reverses protect with OpenSSL
 * directly, so the tests check the stored format independently of the class. That format is base64
 * over a format byte, the nonce, the ciphertext and the tag. The key is read from the file that
 * protect made, so protect has to run before open can be used.
 */
#include "FileHelpers.h"
#include "base/Errors.h"
#include "settings/CryptoLibrary.h"
#include "settings/SecretBox.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <sys/stat.h>

using settings::SecretBox;

namespace {

// What a reader holding the key would do; the program itself has none.
std::optional<QByteArray> open(const QByteArray& key, const QString& base64,
                               const QByteArray& aad = SecretBox::associatedData()) {
    const QByteArray sealed = QByteArray::fromBase64(base64.toLatin1());
    const int overhead = 1 + SecretBox::kNonceSize + SecretBox::kTagSize;
    // An empty text gives exactly the overhead and is still valid, so only shorter input is
    // rejected. The check also keeps the pointer arithmetic below inside the buffer.
    if (sealed.size() < overhead || sealed[0] != SecretBox::kFormat)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData() + 1);
    const auto* cipher = nonce + SecretBox::kNonceSize;
    const int cipherSize = static_cast<int>(sealed.size()) - overhead;
    QByteArray tag = sealed.right(SecretBox::kTagSize);
    // The spare 16 bytes, one AES block, also keep the output buffer from being empty when the
    // sealed text is empty.
    QByteArray plain(cipherSize + 16, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(),
                                                                   EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    // No nonce length is set, so OpenSSL reads its GCM default of 12 bytes. The associated data
    // goes in with a null output pointer before the ciphertext, as GCM requires.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                          reinterpret_cast<const unsigned char*>(aad.constData()),
                          static_cast<int>(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                          cipherSize) != 1)
        return std::nullopt;
    total = len;
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, SecretBox::kTagSize, tag.data());
    // The tag must be set before this call, which compares it. Until it returns 1 the decrypted
    // bytes are unverified, so a mismatch discards them.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total,
                            &len) != 1)
        return std::nullopt;
    plain.truncate(total + len);
    return plain;
}

unsigned modeOf(const QString& path) {
    // lstat looks at the path itself and does not follow a link. A missing path gives 0, which
    // matches neither of the expected modes.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(SecretBox, ProtectsWithAPrivateKeyThatIsMadeOnceAndKept) {
    TempDir tmp;
    const QString keyFile = tmp.file("share/Bildfang/secret.key");
    const SecretBox box(keyFile);
    const QString first = box.protect(QString::fromUtf8("Passwört"));
    const QString second = box.protect(QString::fromUtf8("Passwört"));

    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(modeOf(tmp.file("share/Bildfang")), 0700u);
    const QByteArray key = readBytes(keyFile);
    // This has to stop the test, since open passes the key to OpenSSL as a bare pointer and a
    // short key would be read past its end.
    ASSERT_EQ(key.size(), SecretBox::kKeySize);

    EXPECT_NE(first, second); // a fresh nonce each time
    EXPECT_EQ(open(key, first), QString::fromUtf8("Passwört").toUtf8());
    EXPECT_EQ(open(key, second), QString::fromUtf8("Passwört").toUtf8());
    // A second SecretBox on the same path must pick up the existing key; had it made a new one,
    // opening with the old key would fail.
    EXPECT_EQ(open(key, SecretBox(keyFile).protect("")), QByteArray(""));
    EXPECT_EQ(readBytes(keyFile), key);

    // Changed text, or the value taken for another purpose, does not open.
    QByteArray tampered = QByteArray::fromBase64(first.toLatin1());
    // Flips one bit in the first ciphertext byte, just behind the format byte and the nonce, so
    // that only the tag check can notice it.
    tampered[1 + SecretBox::kNonceSize] ^= 1;
    EXPECT_FALSE(open(key, QString::fromLatin1(tampered.toBase64())));
    EXPECT_FALSE(open(key, first, "Bildfang something else"));
}

TEST(SecretBox, RefusesAKeyFileThatIsNotSafeToUse) {
    // Each case breaks one rule and keeps the others: a key of 32 bytes, access for the owner
    // only, and a regular file instead of a link, even if the link leads to a good key.
    struct Case {
        const char* name;
        QByteArray content;
        QFile::Permissions permissions;
        bool symlink;
    } cases[] = {
        {"readable by others", QByteArray(32, 'k'),
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, false},
        {"cut short", QByteArray(31, 'k'), QFile::ReadOwner | QFile::WriteOwner, false},
        {"too long", QByteArray(33, 'k'), QFile::ReadOwner | QFile::WriteOwner, false},
        {"a link", QByteArray(32, 'k'), QFile::ReadOwner | QFile::WriteOwner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const QString keyFile = tmp.file("secret.key");
        const QString real = c.symlink ? tmp.file("elsewhere") : keyFile;
        ASSERT_TRUE(writeBytes(real, c.content));
        // Set explicitly because the mode of a new file depends on the umask, and a stray group
        // bit would make the length cases fail for the wrong reason.
        ASSERT_TRUE(QFile::setPermissions(real, c.permissions));
        if (c.symlink) {
            ASSERT_TRUE(QFile::link(real, keyFile));
        }
        try {
            SecretBox(keyFile).protect("pw");
            FAIL() << "no error";
        } catch (const bildfang::Error& e) {
            // For the link case this is the path of the link, not of the file behind it.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(keyFile)) << e.what();
        }
        // A refused key file keeps its content; replacing it with a new key would make values
        // sealed earlier unreadable.
        EXPECT_EQ(readBytes(real), c.content);
    }
}

TEST(SecretBox, DefaultKeyLivesInTheUsersDataFolder) {
    TempDir tmp;
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    EXPECT_EQ(SecretBox::defaultKeyFile(), tmp.file("Bildfang/secret.key"));
    // The variable belongs to the whole test process, so it is removed again before other tests
    // run.
    qunsetenv("XDG_DATA_HOME");
}

// libcrypto comes in at the first protection; a machine without it, or with a
// library that is not libcrypto, gets a reason instead of a crash.
TEST(CryptoLibrary, LoadsOnlyACompleteLibraryAndSaysWhyNot) {
    const settings::CryptoLoad real = settings::openCrypto(settings::kCryptoLibraryFile);
    ASSERT_TRUE(real.ok()) << real.failure.toStdString();
    EXPECT_NE(real.functions.rand_bytes, nullptr);

    // Two different failures: a file that the loader cannot find, and zlib, which loads but lacks
    // the needed functions. The message has to give the right reason and name the file.
    const struct {
        const char* file;
        const char* says;
    } broken[] = {
        {"libcrypto-not-installed.so.3", "kann nicht geladen werden"},
        {"libz.so.1", "fehlen Funktionen"},
    };
    for (const auto& c : broken) {
        const settings::CryptoLoad load = settings::openCrypto(c.file);
        EXPECT_FALSE(load.ok()) << c.file;
        EXPECT_TRUE(load.failure.contains(QString::fromUtf8(c.says))) << load.failure.toStdString();
        EXPECT_TRUE(load.failure.contains(QString::fromUtf8(c.file))) << load.failure.toStdString();
    }
}
