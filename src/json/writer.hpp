#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace orvex::json {

// Builds the one JSON document that a --json option prints: two spaces of indentation
// per level, members in the order they are written, {} and [] for empty containers,
// and a newline after the document.
//
//   JsonWriter w;
//   w.beginObject().key("id").value("vm-1").key("tags").beginArray().endArray().endObject();
//   std::string doc = w.document().value();
//
// Strings are escaped so the document is safe to embed in HTML as well (<, > and & as
// \u003c, \u003e, \u0026; U+2028 and U+2029 escaped) and to show on a terminal (DEL and
// the C1 controls as \u007f to \u009f); bytes that are not UTF-8 become \ufffd. Calls
// out of order (a value where a key is due, an unbalanced end) are programming errors
// and stop the program in debug builds.
class JsonWriter {
public:
    JsonWriter() = default;
    // Hands the text to `sink` in pieces of about 64 KB as it is written, so that a large
    // document is never held whole; document() then holds only what is left. The caller
    // makes sure beforehand that every number can be written.
    explicit JsonWriter(std::ostream& sink) : sink_(&sink) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(bool b);
    JsonWriter& value(double d);
    JsonWriter& value(std::int64_t n);
    JsonWriter& value(std::uint64_t n);
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) JsonWriter& value(T n) {
        if constexpr (std::signed_integral<T>) {
            return value(static_cast<std::int64_t>(n));
        } else {
            return value(static_cast<std::uint64_t>(n));
        }
    }
    JsonWriter& null();
    // A value given as its JSON text, escaped as value() escapes, and an object or array
    // laid out as this writer would lay it out where it stands (depth()): for values made
    // into text as they arrived and kept as such until the document around them is written.
    JsonWriter& valueText(std::string_view json);
    // How many objects and arrays are open: a value written now has its own members
    // indented by 2 * (depth() + 1) spaces and its closing bracket by 2 * depth().
    std::size_t depth() const { return levels_.size(); }

    // The finished document with its newline, or the error of a number that JSON
    // cannot hold (NaN, infinities). The rvalue form hands the text over instead of
    // copying it: a document of job results can take megabytes.
    Result<std::string> document() const&;
    Result<std::string> document() &&;

private:
    struct Level {
        bool isObject;
        bool empty = true;
    };

    void beforeValue();
    void afterValue();
    void spill();
    void newlineAndIndent(size_t depth);
    void endContainer(bool isObject, char close);
    Result<> finished() const;

    std::ostream* sink_ = nullptr;
    std::string out_;
    std::vector<Level> levels_;
    bool keyPending_ = false;
    bool done_ = false;
    std::string error_;
};

// The shortest text that reads back as the same double: plain decimals from 1e-6 up to
// below 1e21 in absolute value (100, 12.5, 0.000001), exponent form outside (1e-7, 1e+21).
// The value must be finite.
std::string jsonNumber(double d);

}  // namespace orvex::json
