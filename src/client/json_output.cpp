#include "client/json_output.hpp"

#include <utility>

#include "client/json_fields.hpp"
#include "text/json_writer.hpp"

namespace orvex::client {

namespace {

template <class R>
Result<std::string> writeDocument(const R& record) {
    text::JsonWriter w;
    writeJsonValue(w, jsonTypeOf<R>(), &record);
    return std::move(w).document();
}

}  // namespace

Result<std::string> toJSON(const ListSwarmsResponse& r) { return writeDocument(r); }
Result<std::string> toJSON(const SwarmResponse& r) { return writeDocument(r); }
Result<std::string> toJSON(const JobStatusResponse& r) { return writeDocument(r); }
Result<std::string> toJSON(const JobResultsResponse& r) { return writeDocument(r); }
Result<std::string> toJSON(const JobResultItem& r) { return writeDocument(r); }
Result<std::string> toJSON(const ListUsageResponse& r) { return writeDocument(r); }
Result<std::string> toJSON(const UsageRecordResponse& r) { return writeDocument(r); }

}  // namespace orvex::client
