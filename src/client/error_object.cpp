#include "client/error_object.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "json/scanner.hpp"
#include "text/utf8.hpp"

namespace orvex::client {

namespace {

// Takes the members of the outer object as the scanner meets them. Every one given is
// looked at, not just the last: an earlier one of the wrong type spoils the object even
// when a later one is text.
class ErrorMembers final : public json::JsonEvents {
public:
    ErrorObject object;
    bool isObject = false;
    bool closed = false;  // the outer object has ended

    bool null() override { return member(nullptr, false); }
    bool boolean(bool) override { return member(nullptr, true); }
    bool integer(int64_t) override { return member(nullptr, true); }
    bool bigInteger(uint64_t) override { return member(nullptr, true); }
    bool number(double, std::string_view) override { return member(nullptr, true); }
    bool string(std::string_view s) override { return member(&s, false); }
    bool key(std::string_view name) override {
        if (depth_ == 1) {
            slot_ = name == "error" ? &object.error : name == "code" ? &object.code : nullptr;
        }
        return true;
    }
    bool beginObject() override { return open(true); }
    bool beginArray() override { return open(false); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }

private:
    // A value; it is a member of the outer object only right inside it. The scan stops at
    // the first member of the wrong type: nothing after it can make the body an error
    // object again.
    bool member(const std::string_view* text, bool wrongType) {
        if (depth_ != 1 || slot_ == nullptr) {
            return true;
        }
        if (wrongType) {
            return false;
        }
        *slot_ = text != nullptr ? std::string(*text) : std::string();
        return true;
    }
    bool open(bool object) {
        if (depth_ == 0) {
            isObject = object;
        } else if (!member(nullptr, true)) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool close() {
        closed = --depth_ == 0;
        return true;
    }

    size_t depth_ = 0;
    std::string* slot_ = nullptr;  // the member whose value comes next, if one of the two
};

// The value of four hex digits at text[i], or -1.
int hexUnit(std::string_view text, size_t i) {
    if (i + 4 > text.size()) {
        return -1;
    }
    int unit = 0;
    for (const char c : text.substr(i, 4)) {
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0) {
            return -1;
        }
        unit = unit * 16 + v;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether every \u escape of a surrogate in a JSON text is one half of a pair. The
// scanner reads a lone one as U+FFFD, which would pass a broken message off as the
// service's own; here such a body is no error object. Backslashes stand only in strings,
// so escapes are found by walking from one backslash to the next.
bool surrogatesPaired(std::string_view text) {
    for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
        if (text.substr(i, 2) != "\\u") {
            i += 2;
            continue;
        }
        const int unit = hexUnit(text, i + 2);
        i += 6;
        if (isLowSurrogate(unit)) {
            return false;
        }
        if (isHighSurrogate(unit)) {
            if (text.substr(i, 2) != "\\u" || !isLowSurrogate(hexUnit(text, i + 2))) {
                return false;
            }
            i += 6;
        }
    }
    return true;
}

// Whether text is UTF-8 throughout. Outside strings a JSON text is ASCII (a leading byte
// order mark aside), so this holds its strings to UTF-8, which the scanner would repair.
bool isUTF8(std::string_view text) {
    char32_t cp = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        n = text::decodeUTF8(text, i, cp);
        if (n == 0) {
            return false;
        }
    }
    return true;
}

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

ErrorObject readErrorObject(std::string_view body) {
    // No JSON text holds a NUL byte, so the first one ends it.
    const std::string_view text = body.substr(0, body.find('\0'));
    size_t last = text.size();
    while (last > 0 && isJSONSpace(text[last - 1])) {
        --last;
    }
    // An object ends in its closing brace, and nothing but white space may follow it: so
    // that brace is the last byte before the space, and the object must still be open
    // when the scanner reaches it.
    if (last == 0 || text[last - 1] != '}' || !isUTF8(text) || !surrogatesPaired(text)) {
        return {};
    }
    ErrorMembers members;
    json::JsonScanner scanner(members);
    if (scanner.feed(text.substr(0, last - 1)) != json::JsonScanner::Status::Ok || members.closed ||
        scanner.feed(text.substr(last - 1)) != json::JsonScanner::Status::Ok ||
        scanner.finish() != json::JsonScanner::Status::Ok || !members.isObject || !members.closed) {
        return {};
    }
    return std::move(members.object);
}

}  // namespace orvex::client
