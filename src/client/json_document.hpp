#pragma once

// The definition of writeJSON (client/json_output.hpp). It brings in the JSON writer and
// the field tables' machinery, so only a source that instantiates writeJSON includes it.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "client/json_fields.hpp"
#include "client/json_output.hpp"
#include "json/writer.hpp"

namespace orvex::client {

namespace detail {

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

}  // namespace detail

template <class R>
Result<> writeJSON(std::ostream& out, const R& record) {
    detail::NumberCheck check;
    json::writeJsonValue(check, json::jsonTypeOf<R>(), &record);
    if (!check.error().empty()) {
        return fail(check.error());
    }
    json::JsonWriter w(out);
    json::writeJsonValue(w, json::jsonTypeOf<R>(), &record);
    auto rest = std::move(w).document();
    if (!rest) {
        return fail(rest.error());
    }
    out << *rest;
    return {};
}

}  // namespace orvex::client
