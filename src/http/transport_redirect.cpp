/*
 * Decides what a redirect does to a request: which statuses are followed, what method and body the
 * next hop has, and whether the target may be visited. Both refusedRedirect and sameOrigin reduce
 * URLs to an Origin through libcurl's own URL parser.
 */
#include "http/transport_redirect.hpp"

#include <cctype>
#include <memory>

#include "http/curl_library.hpp"
#include "text/quote.hpp"

namespace orvex::http {

namespace {

// Compared member by member as plain text, so originOf must lower scheme and host and fill in the
// port first.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;

    bool operator==(const Origin&) const = default;
};

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The text that urlGet hands out belongs to the caller, so it is copied and then released with the
// library's own free.
std::optional<std::string> part(const CurlLibrary& lib, CURLU* u, CURLUPart which, unsigned flags) {
    char* value = nullptr;
    if (lib.urlGet(u, which, &value, flags) != CURLUE_OK || value == nullptr) {
        return std::nullopt;
    }
    std::string text = value;
    lib.free(value);
    return text;
}

std::optional<Origin> originOf(const CurlLibrary& lib, std::string_view url) {
    // The handle is released on every return path; the URL is copied into a std::string because
    // urlSet needs a terminated one.
    std::unique_ptr<CURLU, decltype(lib.urlCleanup)> u(lib.url(), lib.urlCleanup);
    if (!u || lib.urlSet(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = part(lib, u.get(), CURLUPART_SCHEME, 0);
    auto host = part(lib, u.get(), CURLUPART_HOST, 0);
    auto port = part(lib, u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) {
        return std::nullopt;
    }
    return Origin{lower(*scheme), lower(*host), *port};
}

}  // namespace

bool isFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Hop redirectedHop(int status, Hop hop) {
    // A DELETE answered with 302 stays a DELETE, while 303 makes it a GET.
    bool toGet = (status == 303 && hop.method != "GET" && hop.method != "HEAD") ||
                 ((status == 301 || status == 302) && hop.method == "POST");
    if (toGet) {
        return Hop{"GET", std::nullopt};
    }
    return hop;
}

std::optional<std::string> refusedRedirect(std::string_view origin, std::string_view from,
                                           std::string_view to, const Hop& next) {
    auto lib = curlLibrary();
    if (!lib) {
        return lib.error().message();
    }
    auto source = originOf(**lib, from);
    auto target = originOf(**lib, to);
    const std::string refused = "redirect to " + text::quote(to) + " refused: ";
    // The scheme is compared with that of the redirecting hop, whereas the body check below goes
    // back to the first URL.
    if (source && target && source->scheme == "https" && target->scheme == "http") {
        return refused + "it leaves https for plain http";
    }
    if (next.body && !sameOrigin(origin, to)) {
        return refused + "it would send the request body to another origin";
    }
    return std::nullopt;
}

// Gives false when the library cannot be loaded, so a caller then withholds the key or the body.
bool sameOrigin(std::string_view a, std::string_view b) {
    auto lib = curlLibrary();
    if (!lib) {
        return false;
    }
    auto first = originOf(**lib, a);
    auto second = originOf(**lib, b);
    // Both must be present before they are compared, as two empty optionals would otherwise count
    // as equal.
    return first && second && *first == *second;
}

}  // namespace orvex::http
