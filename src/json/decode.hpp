#pragma once

#include <memory>
#include <string_view>

#include "base/error.hpp"
#include "json/schema.hpp"

namespace orvex::json {

// Decodes a body handed over in pieces into the record that it was started for: feed
// takes the pieces in order and finish the end; either fails with the reason.
class RecordDecoder {
public:
    virtual ~RecordDecoder() = default;
    virtual Result<> feed(std::string_view piece) = 0;
    virtual Result<> finish() = 0;
};

// A decoder into the record at `out` that `type` describes; `out` must outlive it.
std::shared_ptr<RecordDecoder> recordDecoder(const JsonType& type, void* out);

// Decodes a whole body into the record at `out` that `type` describes.
Result<> decodeRecord(std::string_view body, const JsonType& type, void* out);

}  // namespace orvex::json
