/*
 * Turns request data into compact JSON text along two paths. A map body is put together directly,
 * skipping members that hold no value, and has no failure to report. A request record is walked
 * through its field table by json::writeJsonValue, which drives CompactWriter call by call; the
 * writer places the commas itself and remembers a number JSON cannot hold until take() reports it.
 */
#include "client/json_body.hpp"

#include <cmath>
#include <string>

#include "client/json_fields.hpp"
#include "json/writer.hpp"
#include "text/json_string.hpp"

namespace orvex::client {

namespace {

// JsonWriter's interface without the layout: no spaces, no newlines.
class CompactWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(std::string_view name) {
        separate();
        text::appendJsonString(out_, name);
        out_ += ':';
        afterKey_ = true;
    }

    void value(std::string_view s) {
        separate();
        text::appendJsonString(out_, s);
    }
    void value(bool b) {
        separate();
        out_ += b ? "true" : "false";
    }
    void value(int64_t n) {
        separate();
        out_ += std::to_string(n);
    }
    // NaN and the infinities have no JSON form. The first one is kept as the error and null takes
    // its place, so the walk runs on and take() fails at the end.
    void value(double d) {
        if (!std::isfinite(d)) {
            if (error_.empty()) {
                error_ = std::string("json: unsupported value: ") + (std::isnan(d) ? "NaN"
                                                                     : d > 0       ? "+Inf"
                                                                                   : "-Inf");
            }
            null();
            return;
        }
        separate();
        out_ += json::jsonNumber(d);
    }
    void null() {
        separate();
        out_ += "null";
    }

    // Moves the text out, so it is called once, after the whole value has been written.
    Result<std::string> take() {
        if (!error_.empty()) {
            return fail(error_);
        }
        return std::move(out_);
    }

private:
    // A comma goes before every value of a container but its first; a value right after
    // its key needs none.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
        } else if (needComma_) {
            out_ += ',';
        }
        // Set even right after a key, so that the next key gets its comma.
        needComma_ = true;
    }
    // The bracket is itself a value of the outer container, so separate() runs first; clearing
    // needComma_ then spares the first inner value a comma, and close() sets it again, as [[1],2]
    // needs.
    void open(char c) {
        separate();
        out_ += c;
        needComma_ = false;
    }
    void close(char c) {
        out_ += c;
        needComma_ = true;
    }

    std::string out_;
    bool needComma_ = false;
    bool afterKey_ = false;
    std::string error_;
};

template <class R>
Result<std::string> encodeRecord(const R& record) {
    CompactWriter w;
    json::writeJsonValue(w, json::jsonTypeOf<R>(), &record);
    return w.take();
}

}  // namespace

std::string encodeBody(const BodyMap& members) {
    std::string out = "{";
    for (const auto& [name, value] : members) {
        if (std::holds_alternative<std::monostate>(value)) {
            continue;
        }
        // Tests the text and not the position, since earlier members may have been skipped: a
        // first member without a value and a second, x, of 5 give {"x":5}.
        if (out.size() > 1) {
            out += ',';
        }
        text::appendJsonString(out, name);
        out += ':';
        if (const auto* s = std::get_if<std::string>(&value)) {
            text::appendJsonString(out, *s);
        } else {
            out += std::to_string(std::get<int64_t>(value));
        }
    }
    out += '}';
    return out;
}

BodyValue unlessEmpty(const std::string& value) {
    return value.empty() ? BodyValue() : BodyValue(value);
}

BodyValue ifPositive(int64_t value) { return value > 0 ? BodyValue(value) : BodyValue(); }

Result<std::string> encodeBody(const SpawnBatchOptions& opts) { return encodeRecord(opts); }

Result<std::string> encodeBody(const SwarmRunOptions& opts) { return encodeRecord(opts); }

Result<std::string> encodeBody(const ScatterOptions& opts) { return encodeRecord(opts); }

}  // namespace orvex::client
