#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "client/records/account.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/projects.hpp"
#include "client/records/swarm.hpp"
#include "client/transport.hpp"

// The transport's types, named only by the request helpers: a file that merely calls
// operations never sees them.
namespace orvex::http {
struct BodyDecoder;
struct Response;
}  // namespace orvex::http

namespace orvex::client {

// A request as the service sees it: method, target under the base URL, body.
struct Request {
    std::string method;               // GET, POST, DELETE
    std::string path;                 // starts with "/", may carry a query
    std::optional<std::string> body;  // JSON text, sent with Content-Type: application/json
    bool withKey = true;              // false for the no-auth helpers
};

// Talks to the service at baseURL with apiKey, through the transport it is given: the
// network unless a test puts a stand-in there.
class Client {
public:
    Client(std::string baseURL, std::string apiKey, Transport& transport = networkTransport())
        : baseURL_(std::move(baseURL)), apiKey_(std::move(apiKey)), transport_(&transport) {}

    const std::string& baseURL() const { return baseURL_; }

    // The overall limit of one request, from the name lookup to the last byte of the body.
    // Tests and completions shorten it; the commands always use the default.
    void setTimeout(std::chrono::milliseconds t) { timeout_ = t; }

    // Plain requests by method, with or without the key.
    Result<> get(const std::string& path, const http::BodyDecoder& result);
    Result<> getNoAuth(const std::string& path, const http::BodyDecoder& result);
    Result<> post(const std::string& path, const std::string& jsonBody,
                  const http::BodyDecoder& result);
    Result<> postNoAuth(const std::string& path, const std::string& jsonBody,
                        const http::BodyDecoder& result);
    Result<> delete_(const std::string& path);  // "delete" is a keyword here

    // The operations of the service (client/operations.hpp): GetMe, ListVMs, ...
#define ORVEX_OPERATION(Reply, Name, Parameters, ...) Result<Reply> Name Parameters;
#include "client/operations.hpp"
#undef ORVEX_OPERATION

    // Adds the key header, sends, and hands the reply to handleResponse.
    Result<> doRequest(const Request& request, const http::BodyDecoder& result);
    // Adds the key header and sends; a successful reply's body is not read (nothing in it,
    // nor its end, matters), an error reply is the APIError of parseError.
    Result<> doRequestUnread(const Request& request);
    // Adds the key header and sends; the reply whatever its status. A successful reply's
    // body goes to `stream`, when given, as it arrives (an empty one: it is not read).
    Result<http::Response> doRequestRaw(const Request& request,
                                        const http::BodyDecoder* stream = nullptr);

private:
    std::string baseURL_;
    std::string apiKey_;
    Transport* transport_;
    std::chrono::milliseconds timeout_{30000};
};

inline Client New(std::string baseURL, std::string apiKey) {
    return Client(std::move(baseURL), std::move(apiKey));
}

// Status 400 or more: the APIError of parseError. Otherwise decodes the body into the
// record (or finishes the decoding of a streamed one), or fails with
// "decode response: <reason>". A transfer that failed once the reply had begun is no
// failure when the first JSON value of the body arrived whole, and the transfer's error
// when it did not.
Result<> handleResponse(const http::Response& response, const http::BodyDecoder& result);

// The service's error reply as an APIError: its "error" member, else the body text as
// received (with a note when it was cut at http::kHeldBodyLimit), else the status code's
// reason phrase. A body whose transfer failed counts as far as it arrived.
APIError parseError(const http::Response& response);

// An ID or value from the user as one path segment or one query value: letters, digits,
// '-', '_', '.', '~' stay, every other byte is percent-encoded.
std::string escapeSegment(std::string_view s);

// Whether a value may stand as one segment of a request path. "." and ".." may not,
// since servers resolve such a segment as a step within the path ("/v1/me/vms/.." is
// "/v1/me/") and decode "%2E" before they do, so no escape helps; nor may the empty
// value, which leaves the path naming the collection ("/v1/me/vms/"), so that a delete
// of nothing could succeed. A command that asks the service something before it forms
// the path checks its value here first.
Result<> checkSegment(std::string_view value);

// A request path from a pattern whose "{}"s each take the next value as one escaped
// segment: formPath("/v1/projects/{}/keys/{}", {projectID, keyID}). A value that
// checkSegment refuses fails the whole path.
Result<std::string> formPath(std::string_view pattern,
                             std::initializer_list<std::string_view> values);

}  // namespace orvex::client
