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
    // The reason the transfer failed after the headers of the final response were in.
    std::optional<Error> transferFailure;
};

// Sends one exchange on the process-wide libcurl handle, so that successive requests
// (also of successive Clients) reuse its connections and TLS sessions. Certificate and
// host-name checks are always on. A body that is not streamed is read up to
// kHeldBodyLimit only, and one that is not wanted not at all. Fails with the reason
// alone ("connection refused") when no reply arrived; the caller adds the method and the
// URL. A transfer that fails once a reply's headers are in gives that reply, with the
// reason beside what was read.
Result<ExchangeReply> performExchange(const Exchange& exchange);

}  // namespace orvex::http
