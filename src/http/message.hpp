#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex::http {

// Turns a reply body into a record as it arrives: `feed` takes its pieces in order and
// `finish` its end. Either returns the decoder's reason on failure (the caller puts
// "decode response: " in front), after which nothing more is fed. An empty decoder
// means the body is not wanted: a successful reply's is then not read at all.
struct BodyDecoder {
    std::function<Result<>(std::string_view piece)> feed;
    std::function<Result<>()> finish;

    explicit operator bool() const { return static_cast<bool>(feed); }
};

// At most this much of a body that is held rather than streamed (an error reply, a
// redirect) is read: a peer could otherwise send without end. parseError's note on a
// cut reply names this size.
inline constexpr std::size_t kHeldBodyLimit = 1024 * 1024;

// The raw reply.
struct Response {
    int status = 0;
    std::string body;                    // empty when it went to the decoder instead
    bool streamed = false;               // the body went to the request's decoder as it arrived
    std::optional<Error> streamFailure;  // why that decoder refused it
    bool cut = false;  // the body went on past kHeldBodyLimit and was not read further
    // Why the transfer ended early once the status line and headers were in (the
    // connection dropped, the time ran out), as an error before a reply reads; `body`, or
    // what went to the decoder, is what arrived until then.
    std::optional<Error> transferFailure;
};

}  // namespace orvex::http
