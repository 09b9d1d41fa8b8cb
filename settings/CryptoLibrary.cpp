/*
 * Opens libcrypto at run time and hands out its functions as a table of pointers, or a message for
 * the user instead. A library that lacks one of the functions counts as not loaded, so crypto()
 * does not hand out a half-filled table. crypto() runs openCrypto() once per process and keeps the
 * outcome, good or bad, so a failed load is not tried again before the next start.
 */
#include "settings/CryptoLibrary.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <mutex>

namespace settings {

// Two macros, because # takes its argument unexpanded: going through BILDFANG_SONAME first turns
// OPENSSL_VERSION_MAJOR into its number, so a major of 3 gives "libcrypto.so.3".
#define BILDFANG_TEXT(x) #x
#define BILDFANG_SONAME(name, major) name ".so." BILDFANG_TEXT(major)
const char* const kCryptoLibraryFile = BILDFANG_SONAME("libcrypto", OPENSSL_VERSION_MAJOR);
const char* const kSslLibraryFile = BILDFANG_SONAME("libssl", OPENSSL_VERSION_MAJOR);
#undef BILDFANG_SONAME
#undef BILDFANG_TEXT

namespace {

template <typename Function> bool resolve(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

} // namespace

CryptoLoad openCrypto(const char* file) {
    CryptoLoad loaded;
    // Local: its symbols must not stand in for anything else the program uses.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.failure = QStringLiteral("Die Bibliothek %1 kann nicht geladen werden (%2).")
                             .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    CryptoLibrary& f = loaded.functions;
    const bool complete = resolve(library, "EVP_CIPHER_CTX_new", f.cipher_ctx_new) &&
                          resolve(library, "EVP_CIPHER_CTX_free", f.cipher_ctx_free) &&
                          resolve(library, "EVP_CIPHER_CTX_ctrl", f.cipher_ctx_ctrl) &&
                          resolve(library, "EVP_aes_256_gcm", f.aes_256_gcm) &&
                          resolve(library, "EVP_EncryptInit_ex", f.encrypt_init_ex) &&
                          resolve(library, "EVP_EncryptUpdate", f.encrypt_update) &&
                          resolve(library, "EVP_EncryptFinal_ex", f.encrypt_final_ex) &&
                          resolve(library, "RAND_bytes", f.rand_bytes);
    // The && chain stops at the first name not found, so dlerror() still describes that one; it is
    // read before dlclose(), which can replace the message.
    if (!complete) {
        loaded.failure = QStringLiteral("Der Bibliothek %1 fehlen Funktionen (%2).")
                             .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(dlerror()));
        dlclose(library);
    }
    return loaded;
}

const CryptoLibrary* crypto(QString* why) {
    static std::once_flag once;
    static CryptoLoad loaded;
    std::call_once(once, [] { loaded = openCrypto(kCryptoLibraryFile); });
    if (!loaded.ok() && why)
        *why = loaded.failure;
    return loaded.ok() ? &loaded.functions : nullptr;
}

} // namespace settings
