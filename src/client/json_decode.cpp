#include "client/json_decode.hpp"

#include <memory>

namespace orvex::client {

// Wraps one incremental decoder that both callbacks capture, so the pieces given to feed and the
// closing finish work on the same state.
http::BodyDecoder bodyDecoder(const json::JsonType& type, void* out) {
    auto decoder = json::recordDecoder(type, out);
    return http::BodyDecoder{
        .feed = [decoder](std::string_view piece) { return decoder->feed(piece); },
        .finish = [decoder] { return decoder->finish(); },
    };
}

}  // namespace orvex::client
