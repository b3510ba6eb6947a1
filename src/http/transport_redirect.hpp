#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::http {

// At most this many redirects are followed for one request, as browsers do.
inline constexpr int kMaxRedirects = 10;

// The method and body of one hop of a request.
struct Hop {
    std::string method;
    std::optional<std::string> body;
};

// Whether a reply with this status is followed when it names a Location.
bool isFollowedRedirect(int status);

// The next hop after a followed redirect: 303 turns every method but GET and HEAD into
// a GET without body, 301 and 302 do so for a POST only; 307 and 308 keep the method
// and the body.
Hop redirectedHop(int status, Hop hop);

// Why a redirect from `from` to `to` may not be followed, or nothing when it may be.
// It never leads from https to plain http, and a request body goes only to the origin
// of the request's URL (`origin`), as the API key does: elsewhere the next hop must be
// one without body. The reason names the target and never the body or the key.
std::optional<std::string> refusedRedirect(std::string_view origin, std::string_view from,
                                           std::string_view to, const Hop& next);

// Whether two absolute URLs share scheme, host and port (the default port of the
// scheme when none is written). The API key is sent only to the configured server's
// origin, never to one a redirect leads to. A URL that cannot be parsed matches nothing.
bool sameOrigin(std::string_view a, std::string_view b);

}  // namespace orvex::http
