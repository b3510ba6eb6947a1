// Turning a reply into a record or an error: handleResponse and parseError.
#include <nlohmann/json.hpp>

#include "client/client.hpp"
#include "http/transport_reason_phrase.hpp"

namespace orvex::client {

namespace {

using Json = nlohmann::json;

// The two members of the service's error object.
struct ErrorObject {
    std::string error;
    std::string code;
};

bool isErrorMember(const std::string& key) { return key == "error" || key == "code"; }

// A checked member: text, or empty when null or missing.
std::string textMember(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// Reads body as the service's error object. A body that is not one gives neither member:
// not one JSON value, not an object, or an "error" or "code" that is neither text nor
// null. Null leaves a member empty; other members may hold anything.
ErrorObject readErrorObject(const std::string& body) {
    // The parsed object keeps only the last of a member given twice, so every one is
    // checked here as it is read: an earlier one of the wrong type still counts.
    bool wrongType = false;
    std::string key;  // of the member of the outer object being read
    const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth != 1) {
            return true;
        }
        if (event == Json::parse_event_t::key) {
            key = parsed.get<std::string>();
        } else if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_end ||
                   event == Json::parse_event_t::array_end) {
            if (isErrorMember(key) && !parsed.is_string() && !parsed.is_null()) {
                wrongType = true;
            }
        }
        return true;
    };
    const Json value = Json::parse(body, check, false);
    if (wrongType || !value.is_object()) {
        return {};
    }
    return {textMember(value, "error"), textMember(value, "code")};
}

}  // namespace

APIError parseError(const Response& response) {
    ErrorObject object = readErrorObject(response.body);
    std::string message = std::move(object.error);
    if (message.empty() && !response.body.empty()) {
        message = response.body;
        if (response.cut) {
            message += " [reply cut at 1 MiB]";
        }
    }
    if (message.empty()) {
        message = http::reasonPhrase(response.status);
    }
    return APIError{response.status, std::move(message), std::move(object.code)};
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
