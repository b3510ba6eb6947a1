#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "http/message.hpp"

namespace orvex::http {

// One request and its reply on the wire; redirects are not followed here.
struct Exchange {
    std::string method;  // "GET", "POST", "DELETE"
    std::string url;
    std::vector<std::string> headers;      // whole header lines, "Name: value"
    std::optional<std::string> body;       // sent with Content-Length when present
    std::chrono::milliseconds timeout{0};  // what is left of the request's limit
    std::chrono::milliseconds limit{0};    // the whole limit, for the timeout message
    const BodyDecoder* stream = nullptr;   // takes a 2xx body as it arrives, when given
};

struct ExchangeReply {
    int status = 0;
    std::string body;         // empty when streamed
    std::string redirectURL;  // the Location of a 3xx reply, resolved against the URL
    bool streamed = false;
    std::optional<Error> streamFailure;  // the decoder's reason; the transfer stopped there
    bool cut = false;  // the body reached kHeldBodyLimit and the transfer stopped there
};

// Sends one exchange on the process-wide libcurl handle, so that successive requests
// (also of successive Clients) reuse its connections and TLS sessions. Certificate and
// host-name checks are always on. A body that is not streamed is read up to
// kHeldBodyLimit only. Fails with the reason alone ("connection refused");
// the caller adds the method and the URL.
Result<ExchangeReply> performExchange(const Exchange& exchange);

}  // namespace orvex::http
