// Turning a reply into a record or an error: handleResponse and parseError.
#include <nlohmann/json.hpp>

#include "client/client.hpp"
#include "client/transport_reason_phrase.hpp"

namespace orvex::client {

namespace {

// A member of the error object when it is text; anything else counts as absent.
std::string textMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return "";
    }
    return it->get<std::string>();
}

}  // namespace

APIError parseError(const Response& response) {
    std::string message;
    std::string code;
    // A body that is not the service's JSON error object is no error of its own.
    nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if (body.is_object()) {
        message = textMember(body, "error");
        code = textMember(body, "code");
    }
    if (message.empty() && !response.body.empty()) {
        message = response.body;
        if (response.cut) {
            message += " [reply cut at 1 MiB]";
        }
    }
    if (message.empty()) {
        message = reasonPhrase(response.status);
    }
    return APIError{response.status, std::move(message), std::move(code)};
}

Result<> handleResponse(const Response& response, const BodyDecoder& result) {
    if (response.status >= 400) {
        return fail(Error(parseError(response)));
    }
    if (!result) {
        return {};
    }
    Result<> decoded;
    if (response.streamFailure) {
        decoded = std::unexpected(*response.streamFailure);
    } else if (!response.streamed) {
        decoded = result.feed(response.body);
    }
    if (decoded) {
        decoded = result.finish();
    }
    if (!decoded) {
        return fail(decoded.error().wrap("decode response"));
    }
    return {};
}

}  // namespace orvex::client
