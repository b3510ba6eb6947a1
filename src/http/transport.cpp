/*
 * Sends a request as a chain of hops: each pass of the loop in send makes one exchange through
 * performExchange and either returns its reply or moves on to the redirect's target. The URL and
 * the key are checked once, before anything goes out. Method and body travel in a Hop that may be
 * rewritten between passes, while the key is decided anew for each URL. One deadline, fixed at the
 * start, covers the whole chain.
 */
#include "http/transport.hpp"

#include <algorithm>
#include <cctype>

#include "http/curl_session.hpp"
#include "http/transport_error.hpp"
#include "http/transport_redirect.hpp"
#include "text/quote.hpp"

namespace orvex::http {

namespace {

using Clock = std::chrono::steady_clock;

// The scheme of an absolute URL, lower-cased; "" when it has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find("://");
    // An empty URL already stops at the npos test, so url[0] is read only when some text stands
    // before "://".
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return "";
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') {
            return "";
        }
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

Result<> checkURL(const std::string& url) {
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        return fail("unsupported protocol scheme " + text::quote(scheme));
    }
    return {};
}

// A header value may not hold control characters other than tab: a line break would
// end the header and let the key's text add headers of its own.
Result<> checkKey(const std::string& key) {
    bool bad = std::any_of(key.begin(), key.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
    if (bad) {
        return fail("invalid X-API-Key header value: the API key contains a control character");
    }
    return {};
}

// Also true for an empty string, so headersFor tests for an empty key first.
bool isBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::vector<std::string> headersFor(const Hop& hop, const std::string& key) {
    // libcurl adds "Expect: 100-continue" to larger bodies unless told not to.
    std::vector<std::string> headers{"Expect:"};
    if (!key.empty()) {
        // libcurl drops a "Name: value" line whose value is blank; "Name;" sends it empty.
        headers.push_back(isBlank(key) ? "X-API-Key;" : "X-API-Key: " + key);
    }
    // A hop that a redirect turned into a GET has no body and so loses this header too.
    if (hop.body) {
        headers.emplace_back("Content-Type: application/json");
    }
    return headers;
}

// Rounding up keeps a last fraction alive: 0.4 ms left gives 1 ms, and zero or less comes back
// only once the deadline is reached.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
}

}  // namespace

Result<Response> send(const Transfer& t) {
    auto failure = [&t](const std::string& url, const Error& reason) {
        return std::unexpected(requestError(t.method, url, reason));
    };
    if (auto ok = checkURL(t.url); !ok) {
        return failure(t.url, ok.error());
    }
    if (auto ok = checkKey(t.apiKey); !ok) {
        return failure(t.url, ok.error());
    }
    const Clock::time_point deadline = Clock::now() + t.limit;
    Hop hop{t.method, t.body};
    std::string url = t.url;
    for (int redirects = 0;; ++redirects) {
        std::chrono::milliseconds left = remaining(deadline);
        if (left.count() <= 0) {
            // The message gives the full limit, not what this hop had left, and the URL of the hop
            // that was due.
            return failure(
                url, Error("request timed out after " + limitText(t.limit)).asNetworkFailure());
        }
        bool withKey = redirects == 0 || sameOrigin(t.url, url);
        Exchange x{hop.method, url,     headersFor(hop, withKey ? t.apiKey : ""), hop.body, left,
                   t.limit,    t.stream};
        auto reply = performExchange(x);
        if (!reply) {
            return failure(url, reply.error().asNetworkFailure());
        }
        // A redirect status that names no target goes back to the caller as an ordinary reply.
        if (!isFollowedRedirect(reply->status) || reply->redirectURL.empty()) {
            std::optional<Error> transferFailure;
            if (reply->transferFailure) {
                transferFailure =
                    requestError(t.method, url, *reply->transferFailure).asNetworkFailure();
            }
            return Response{reply->status,   std::move(reply->body),
                            reply->streamed, std::move(reply->streamFailure),
                            reply->cut,      std::move(transferFailure)};
        }
        // Tested after the exchange, so with a maximum of 10 up to 11 exchanges are made; the
        // eleventh redirect fails and the error names its target.
        if (redirects == kMaxRedirects) {
            return failure(reply->redirectURL,
                           Error("stopped after " + std::to_string(kMaxRedirects) + " redirects"));
        }
        // The hop is rewritten before the refusal check: a POST answered with 303 has no body any
        // more and may then go to another origin.
        hop = redirectedHop(reply->status, std::move(hop));
        if (auto refusal = refusedRedirect(t.url, url, reply->redirectURL, hop)) {
            return failure(url, Error(*refusal));
        }
        // Replaced last, since a refusal is reported against the URL that sent the redirect.
        url = std::move(reply->redirectURL);
    }
}

}  // namespace orvex::http
