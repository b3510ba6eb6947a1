#pragma once

#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "client/json_fields.hpp"
#include "http/message.hpp"
#include "json/decode.hpp"

namespace orvex::client {

// A BodyDecoder into the record at `out` that `type` describes; `out` must outlive it.
http::BodyDecoder bodyDecoder(const json::JsonType& type, void* out);

// Decodes a reply body into a fresh record R. The body is one JSON value and whatever
// follows it is ignored; members the record does not have are skipped, missing or null
// members leave their field empty (null also makes a list or an optional text absent),
// and of a member given twice the last one counts.
// A member of the wrong type fails with a reason that names it, such as
//   json: cannot unmarshal string into field "vms[2].memory_mb" of type integer
// an empty or cut-off body with "unexpected end of JSON input", and invalid JSON with the
// problem and its byte offset. Works for every record with a field table.
template <class R>
Result<R> decodeJSON(std::string_view body) {
    R out;
    if (auto decoded = json::decodeRecord(body, json::jsonTypeOf<R>(), &out); !decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    return out;
}

// A BodyDecoder for the request helpers that decodes the reply into `out` as decodeJSON
// does; `out` must outlive the request.
template <class R>
http::BodyDecoder decodeInto(R& out) {
    return bodyDecoder(json::jsonTypeOf<R>(), &out);
}

}  // namespace orvex::client
