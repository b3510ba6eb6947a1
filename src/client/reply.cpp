// Turning a reply into a record or an error: handleResponse and parseError.
#include "client/client.hpp"
#include "client/error_object.hpp"
#include "http/message.hpp"
#include "http/transport_reason_phrase.hpp"

namespace orvex::client {

using http::BodyDecoder;
using http::Response;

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
    if (decoded) {
        // Whatever came after the first value would have been ignored anyway, so a
        // transfer that failed after it does not matter.
        return {};
    }
    if (response.transferFailure && !response.streamFailure) {
        return fail(*response.transferFailure);  // the body ended early, not badly
    }
    return fail(decoded.error().wrap("decode response"));
}

}  // namespace orvex::client
