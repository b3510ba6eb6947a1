#pragma once

#include <curl/curl.h>

#include "base/error.hpp"

namespace orvex::http {

// The libcurl entry points the transport uses. libcurl is opened with dlopen at the
// first request and never linked: linking it would load it, OpenSSL and some thirty
// other libraries at every start, also for commands that never talk to the service.
// The header is included for its types and constants only.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_global_cleanup) globalCleanup;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_reset) easyReset;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_url) url;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_url_get) urlGet;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_free) free;
};

// Opens libcurl and initialises it, once per process; later calls return the same
// table. Fails with a readable reason when the library or one of its functions is
// missing (then the next call tries again).
Result<const CurlLibrary*> curlLibrary();

}  // namespace orvex::http
