#pragma once
// libcurl, loaded at the first upload rather than at start: linked in, its
// two dozen libraries cost every start of the program several milliseconds
// before the overlay can show, for a feature most runs never use.
#include <curl/curl.h>

#include <QString>

namespace upload {

// The functions the upload uses, from the loaded library.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* handle) = nullptr;
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL* handle) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    curl_version_info_data* (*version_info)(CURLversion age) = nullptr;
};

// The library's file name as the dynamic loader looks it up.
inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

struct CurlLoad {
    CurlLibrary functions;
    QString failure; // for the user; empty when the library is ready
    bool ok() const { return failure.isEmpty(); }
};

// Loads `file`, looks up every function and initialises the library. A
// loaded library stays loaded: curl must not go once initialised.
CurlLoad openCurl(const char* file);

// The program's libcurl, loaded by the first call; null when it cannot be
// loaded, and then `why` says so for the user.
const CurlLibrary* curl(QString* why);

} // namespace upload
