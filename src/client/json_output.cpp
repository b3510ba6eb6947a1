#include "client/json_output.hpp"

#include <cmath>
#include <utility>

#include "client/json_fields.hpp"
#include "json/writer.hpp"

namespace orvex::client {

namespace {

// JsonWriter's interface, writing nothing: finds the first number JSON cannot hold.
class NumberCheck {
public:
    void beginObject() {}
    void endObject() {}
    void beginArray() {}
    void endArray() {}
    void key(std::string_view) {}
    void value(std::string_view) {}
    void value(bool) {}
    void value(int64_t) {}
    void value(double d) {
        if (!std::isfinite(d) && error_.empty()) {
            json::JsonWriter w;
            error_ = w.value(d).document().error().message();
        }
    }
    void null() {}

    const std::string& error() const { return error_; }

private:
    std::string error_;
};

template <class R>
Result<> streamDocument(std::ostream& out, const R& record) {
    return writeJSONDocument(out, json::jsonTypeOf<R>(), &record);
}

}  // namespace

Result<> writeJSONDocument(std::ostream& out, const json::JsonType& type, const void* record) {
    NumberCheck check;
    json::writeJsonValue(check, type, record);
    if (!check.error().empty()) {
        return fail(check.error());
    }
    json::JsonWriter w(out);
    json::writeJsonValue(w, type, record);
    auto rest = std::move(w).document();
    if (!rest) {
        return fail(rest.error());
    }
    out << *rest;
    return {};
}

Result<> writeJSON(std::ostream& out, const ListSwarmsResponse& r) {
    return streamDocument(out, r);
}
Result<> writeJSON(std::ostream& out, const SwarmResponse& r) { return streamDocument(out, r); }
Result<> writeJSON(std::ostream& out, const JobStatusResponse& r) { return streamDocument(out, r); }
Result<> writeJSON(std::ostream& out, const JobResultsResponse& r) {
    return streamDocument(out, r);
}
Result<> writeJSON(std::ostream& out, const JobResultItem& r) { return streamDocument(out, r); }
Result<> writeJSON(std::ostream& out, const ListUsageResponse& r) { return streamDocument(out, r); }
Result<> writeJSON(std::ostream& out, const UsageRecordResponse& r) {
    return streamDocument(out, r);
}

}  // namespace orvex::client
