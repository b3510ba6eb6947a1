/*
 * Sends requests to the service and builds the paths they use. The helpers by method go through
 * doRequest or doRequestUnread, and both end in doRequestRaw, which joins the base URL, key and
 * time limit and hands the transfer to the transport. A failed transfer is returned as it is,
 * while an error status only becomes a failure afterwards. formPath checks each value before it
 * escapes it.
 */
#include "client/client.hpp"
#include "http/message.hpp"
#include "http/transport.hpp"

#include "text/quote.hpp"
#include "text/secrets.hpp"

namespace orvex::client {

using http::BodyDecoder;
using http::Response;

Result<> Client::get(const std::string& path, const BodyDecoder& result) {
    return doRequest(Request{"GET", path, std::nullopt, true}, result);
}

Result<> Client::getNoAuth(const std::string& path, const BodyDecoder& result) {
    return doRequest(Request{"GET", path, std::nullopt, false}, result);
}

Result<> Client::post(const std::string& path, const std::string& jsonBody,
                      const BodyDecoder& result) {
    return doRequest(Request{"POST", path, jsonBody, true}, result);
}

Result<> Client::postNoAuth(const std::string& path, const std::string& jsonBody,
                            const BodyDecoder& result) {
    return doRequest(Request{"POST", path, jsonBody, false}, result);
}

Result<> Client::delete_(const std::string& path) {
    return doRequestUnread(Request{"DELETE", path, std::nullopt, true});
}

Result<> Client::doRequestUnread(const Request& request) {
    const BodyDecoder unwanted;
    auto response = doRequestRaw(request, &unwanted);
    if (!response) {
        return fail(response.error());
    }
    if (response->status >= 400) {
        return fail(Error(parseError(*response)));
    }
    return {};
}

Result<> Client::doRequest(const Request& request, const BodyDecoder& result) {
    // An empty decoder is passed as null, since a pointer to an empty one would tell the transport
    // to leave a successful body unread.
    auto response = doRequestRaw(request, result ? &result : nullptr);
    if (!response) {
        return fail(response.error());
    }
    return handleResponse(*response, result);
}

Result<Response> Client::doRequestRaw(const Request& request, const BodyDecoder* stream) {
    if (request.withKey) {
        // The service, or a proxy on the way, may repeat the request in its reply: a key
        // that goes out is masked in everything printed from now on.
        text::addSecret(apiKey_);
    }
    return transport_->send(http::Transfer{
        .method = request.method,
        .url = baseURL_ + request.path,
        .body = request.body,
        .apiKey = request.withKey ? apiKey_ : std::string(),
        .limit = timeout_,
        .stream = stream,
    });
}

std::string escapeSegment(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Unsigned, because a byte from 0x80 up could be negative as a char and would index kHex
        // out of range. For example, "/" is 0x2F and becomes "%2F".
        auto u = static_cast<unsigned char>(c);
        bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0f];
        }
    }
    return out;
}

Result<> checkSegment(std::string_view value) {
    if (value.empty()) {
        return fail("invalid ID \"\": an empty ID would change the request path");
    }
    // Only the exact values are refused; "..." or "a.b" passes.
    if (value == "." || value == "..") {
        return fail("invalid ID " + text::quote(value) +
                    ": \".\" and \"..\" would change the request path");
    }
    return {};
}

// The pattern is consumed from the left, so a "{}" inside a value is never taken for a hole. With
// "/v1/projects/{}/keys/{}", the values "a b" and "k" give "/v1/projects/a%20b/keys/k".
Result<std::string> formPath(std::string_view pattern,
                             std::initializer_list<std::string_view> values) {
    std::string path;
    for (std::string_view value : values) {
        const size_t hole = pattern.find("{}");
        if (hole == std::string_view::npos) {
            break;
        }
        if (auto fit = checkSegment(value); !fit) {
            return fail(fit.error());
        }
        path.append(pattern.substr(0, hole));
        path += escapeSegment(value);
        pattern.remove_prefix(hole + 2);
    }
    // What follows the last filled hole, or the whole pattern when no value was given.
    path.append(pattern);
    return path;
}

}  // namespace orvex::client
