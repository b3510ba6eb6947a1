#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "http/message.hpp"

namespace orvex::http {

// One request as the transport sends it.
struct Transfer {
    std::string method;                   // "GET", "POST", "DELETE"
    std::string url;                      // the base URL and the path, joined as they are
    std::optional<std::string> body;      // JSON, sent with Content-Type: application/json
    std::string apiKey;                   // sent as X-API-Key when non-empty
    std::chrono::milliseconds limit;      // for the whole request, redirects included
    const BodyDecoder* stream = nullptr;  // takes a 2xx body as it arrives, when given
};

// Sends a request and returns the reply whatever its status, following redirects.
// The API key and the body go only to the origin of the request's URL, and no redirect
// leads from https to plain http: such a redirect is an error and nothing is sent to
// its target. Errors before a reply read `Get "<url>": <reason>`; a transfer that fails
// after the reply's headers gives the reply, with that error as its transferFailure. No
// request is retried and nothing is logged.
Result<Response> send(const Transfer& transfer);

}  // namespace orvex::http
