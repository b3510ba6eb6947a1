#include "http/curl_library.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "base/prefault.hpp"

namespace orvex::http {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

template <class F>
bool resolve(void* handle, const char* name, F& slot) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return false;
    }
    slot = reinterpret_cast<F>(symbol);
    return true;
}

// Fills the table; the name of the first missing function, or nullptr.
const char* resolveAll(void* h, CurlLibrary& t) {
    struct Entry {
        const char* name;
        bool ok;
    };
    const Entry entries[] = {
        {"curl_global_init", resolve(h, "curl_global_init", t.globalInit)},
        {"curl_global_cleanup", resolve(h, "curl_global_cleanup", t.globalCleanup)},
        {"curl_easy_init", resolve(h, "curl_easy_init", t.easyInit)},
        {"curl_easy_setopt", resolve(h, "curl_easy_setopt", t.easySetopt)},
        {"curl_easy_perform", resolve(h, "curl_easy_perform", t.easyPerform)},
        {"curl_easy_getinfo", resolve(h, "curl_easy_getinfo", t.easyGetinfo)},
        {"curl_easy_reset", resolve(h, "curl_easy_reset", t.easyReset)},
        {"curl_easy_cleanup", resolve(h, "curl_easy_cleanup", t.easyCleanup)},
        {"curl_easy_strerror", resolve(h, "curl_easy_strerror", t.easyStrerror)},
        {"curl_slist_append", resolve(h, "curl_slist_append", t.slistAppend)},
        {"curl_slist_free_all", resolve(h, "curl_slist_free_all", t.slistFreeAll)},
        {"curl_url", resolve(h, "curl_url", t.url)},
        {"curl_url_set", resolve(h, "curl_url_set", t.urlSet)},
        {"curl_url_get", resolve(h, "curl_url_get", t.urlGet)},
        {"curl_url_cleanup", resolve(h, "curl_url_cleanup", t.urlCleanup)},
        {"curl_free", resolve(h, "curl_free", t.free)},
    };
    for (const Entry& e : entries) {
        if (!e.ok) {
            return e.name;
        }
    }
    return nullptr;
}

// OpenSSL frees every one of its allocations at exit, about 4% of the instructions of a
// whole request, unless its first initialisation says otherwise; the process is ending
// anyway. Done only when libcurl's TLS is OpenSSL, as its dependencies show, and before
// libcurl initialises it. (Connections are still closed properly: cleanupAtExit.)
void skipTLSCleanupAtExit(void* curl) {
    using InitCrypto = int (*)(uint64_t options, const void* settings);
    constexpr uint64_t kNoAtExit = 0x00080000;  // OPENSSL_INIT_NO_ATEXIT
    if (void* init = dlsym(curl, "OPENSSL_init_crypto")) {
        reinterpret_cast<InitCrypto>(init)(kNoAtExit, nullptr);
    }
}

Result<CurlLibrary> load() {
    // Kept open for the rest of the process: its connections outlive every request.
    // Lazy binding: libcurl's thirty-odd dependencies have thousands of functions that one
    // request never calls (Kerberos, LDAP, ...); binding them all up front costs about a
    // tenth of a request's instructions. Libraries linked with BIND_NOW stay as they are.
    // Loading and one request take most of the heap a run uses, page by page.
    prefaultRequestHeap();
    void* handle = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        return fail(std::string("cannot load the HTTP library ") + kLibraryName + ": " +
                    (reason != nullptr ? reason : "unknown reason"));
    }
    CurlLibrary table{};
    if (const char* missing = resolveAll(handle, table)) {
        dlclose(handle);
        return fail(std::string("the HTTP library ") + kLibraryName + " lacks " + missing);
    }
    skipTLSCleanupAtExit(handle);
    if (CURLcode rc = table.globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        return fail(std::string("cannot initialise the HTTP library: ") + table.easyStrerror(rc));
    }
    return table;
}

}  // namespace

Result<const CurlLibrary*> curlLibrary() {
    static std::mutex mutex;
    static CurlLibrary table;
    static bool loaded = false;
    std::lock_guard lock(mutex);
    if (!loaded) {
        auto result = load();
        if (!result) {
            return fail(result.error());
        }
        table = *result;
        loaded = true;
    }
    return &table;
}

}  // namespace orvex::http
