#pragma once

#include <memory>
#include <string_view>

#include "base/error.hpp"
#include "json/limits.hpp"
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

// A decoder into the record at `out` that `type` describes; `out` must outlive it. Past
// a limit it fails with what was too large: "member \"vms[2].id\" is longer than 16 MiB",
// "string at byte offset 12 is longer than 16 MiB", "value at byte offset 40 nests deeper
// than 1000000 levels", "reply is larger than 256 MiB once decoded", "record \"vms[7]\" is
// larger than 16 MiB once decoded".
std::shared_ptr<RecordDecoder> recordDecoder(const JsonType& type, void* out,
                                             const JsonLimits& limits = {});

// Decodes a whole body into the record at `out` that `type` describes.
Result<> decodeRecord(std::string_view body, const JsonType& type, void* out,
                      const JsonLimits& limits = {});

}  // namespace orvex::json
