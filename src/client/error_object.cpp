#include "client/error_object.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "json/scanner.hpp"

namespace orvex::client {

namespace {

// Takes the members of the outer object as the scanner meets them. Every one given is
// looked at, not just the last: an earlier one of the wrong type spoils the object even
// when a later one is text.
class ErrorMembers final : public json::JsonEvents {
public:
    ErrorObject object;
    bool isObject = false;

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
        --depth_;
        return true;
    }

    size_t depth_ = 0;
    std::string* slot_ = nullptr;  // the member whose value comes next, if one of the two
};

}  // namespace

ErrorObject readErrorObject(std::string_view body) {
    // No JSON text holds a NUL byte, so the first one ends it.
    const std::string_view text = body.substr(0, body.find('\0'));
    // Strictly: a lenient scan would read bytes that are not UTF-8 and lone surrogates as
    // U+FFFD, and so pass a broken message off as the service's own.
    ErrorMembers members;
    json::JsonScanner scanner(members, {}, json::JsonScanner::Strictness::Strict);
    if (scanner.feed(text) != json::JsonScanner::Status::Ok ||
        scanner.finish() != json::JsonScanner::Status::Ok || !members.isObject) {
        return {};
    }
    return std::move(members.object);
}

}  // namespace orvex::client
