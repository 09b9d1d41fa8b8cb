/*
 * Binds libcurl at run time and hands out a table of function pointers. curl() has openCurl() run
 * once and keeps the outcome in a static; openCurl() opens the library, fills the table by name
 * and initialises it, and the first step to fail leaves a message for the user.
 */
#include "save/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace upload {

namespace {

// The cast takes its type from the slot and dlsym checks only the name, so each pointer in
// CurlLibrary must match the C signature.
template <typename Function> bool resolve(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

} // namespace

CurlLoad openCurl(const char* file) {
    CurlLoad loaded;
    // Local: its symbols must not stand in for anything else the program uses.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.failure = QStringLiteral("Die Bibliothek %1 kann nicht geladen werden (%2).")
                             .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    CurlLibrary& f = loaded.functions;
    // The chain stops at the first missing name and leaves the later slots null.
    const bool complete = resolve(library, "curl_global_init", f.global_init) &&
                          resolve(library, "curl_easy_init", f.easy_init) &&
                          resolve(library, "curl_easy_setopt", f.easy_setopt) &&
                          resolve(library, "curl_easy_perform", f.easy_perform) &&
                          resolve(library, "curl_easy_getinfo", f.easy_getinfo) &&
                          resolve(library, "curl_easy_cleanup", f.easy_cleanup) &&
                          resolve(library, "curl_easy_strerror", f.easy_strerror) &&
                          resolve(library, "curl_slist_append", f.slist_append) &&
                          resolve(library, "curl_slist_free_all", f.slist_free_all) &&
                          resolve(library, "curl_version_info", f.version_info);
    if (!complete) {
        loaded.failure = QStringLiteral("Die Bibliothek %1 ist zu alt für das Hochladen.")
                             .arg(QString::fromLocal8Bit(file));
        // Unloading is still possible here because global_init has not run yet.
        dlclose(library);
        return loaded;
    }
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.failure = QStringLiteral("Die Bibliothek %1 lässt sich nicht einrichten.")
                             .arg(QString::fromLocal8Bit(file));
        return loaded;
    }
    return loaded;
}

const CurlLibrary* curl(QString* why) {
    static std::once_flag once;
    static CurlLoad loaded;
    // A failure is kept as well: later calls return null with the same message instead of trying
    // again. Threads arriving during the load wait here for its result.
    std::call_once(once, [] { loaded = openCurl(kCurlLibraryFile); });
    if (!loaded.ok() && why)
        *why = loaded.failure;
    return loaded.ok() ? &loaded.functions : nullptr;
}

} // namespace upload
