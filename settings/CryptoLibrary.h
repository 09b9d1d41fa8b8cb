#pragma once
// libcrypto, loaded the first time a password is protected rather than at
// start: linked in, it is mapped and relocated at every start for a
// feature few runs use.
#include <openssl/evp.h>

#include <QString>

namespace settings {

// The functions protecting a secret needs, from the loaded library.
struct CryptoLibrary {
    EVP_CIPHER_CTX* (*cipher_ctx_new)() = nullptr;
    void (*cipher_ctx_free)(EVP_CIPHER_CTX* ctx) = nullptr;
    int (*cipher_ctx_ctrl)(EVP_CIPHER_CTX* ctx, int type, int arg, void* ptr) = nullptr;
    const EVP_CIPHER* (*aes_256_gcm)() = nullptr;
    int (*encrypt_init_ex)(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl,
                           const unsigned char* key, const unsigned char* iv) = nullptr;
    int (*encrypt_update)(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl,
                          const unsigned char* in, int inl) = nullptr;
    int (*encrypt_final_ex)(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl) = nullptr;
    int (*rand_bytes)(unsigned char* buf, int num) = nullptr;
};

// The libraries' file names as the dynamic loader looks them up: those of
// the OpenSSL the program was built against.
extern const char* const kCryptoLibraryFile;
extern const char* const kSslLibraryFile;

struct CryptoLoad {
    CryptoLibrary functions;
    QString failure; // for the user; empty when the library is ready
    bool ok() const { return failure.isEmpty(); }
};

// Loads `file` and looks up every function. A loaded library stays loaded.
CryptoLoad openCrypto(const char* file);

// The program's libcrypto, loaded by the first call; null when it cannot be
// loaded, and then `why` says so for the user.
const CryptoLibrary* crypto(QString* why);

} // namespace settings
