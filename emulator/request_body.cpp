/*
 * Parses the body once in the constructor and then serves typed reads from it. The typed getters
 * go through `member`, which returns nothing once a fault is stored, and faults are stored through
 * `refuse`, so the first one decides the reply.
 */
#include "request_body.hpp"

#include <limits>

namespace orvex::emulator {

using nlohmann::json;

RequestBody::RequestBody(const std::string& text, bool emptyAllowed) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (!emptyAllowed) {
            refuse("request body is required");
        }
        return;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        refuse("request body is not valid JSON");
    } else if (parsed.is_null() && emptyAllowed) {
        return;
    } else if (!parsed.is_object()) {
        refuse("request body must be a JSON object");
    } else {
        body_ = std::move(parsed);
    }
}

void RequestBody::refuse(const std::string& message) {
    if (!fault_) {
        fault_ = invalid(message);
    }
}

const json* RequestBody::member(const std::string& key, bool (json::*isType)() const noexcept,
                                const char* typeName) {
    if (fault_) {
        return nullptr;
    }
    auto it = body_.find(key);
    // An explicit null is treated like an absent member, so neither is a type fault.
    if (it == body_.end() || it->is_null()) {
        return nullptr;
    }
    if (!((*it).*isType)()) {
        refuse(key + " must be " + typeName);
        return nullptr;
    }
    // Points into `body_`, so it lives no longer than this object.
    return &*it;
}

std::string RequestBody::text(const std::string& key) {
    auto value = optionalText(key);
    // A wrong type has already left its own fault; a missing or null member gets here without one.
    if (!value && !fault_) {
        refuse(key + " is required");
    }
    return value.value_or("");
}

std::optional<std::string> RequestBody::optionalText(const std::string& key) {
    const json* value = member(key, &json::is_string, "a string");
    return value ? std::optional<std::string>{value->get<std::string>()} : std::nullopt;
}

std::optional<std::int64_t> RequestBody::optionalInteger(const std::string& key) {
    const json* value = member(key, &json::is_number_integer, "an integer");
    if (value == nullptr) {
        return std::nullopt;
    }
    // The parser keeps non-negative integers as unsigned, so 9223372036854775808 passes the type
    // check but would not fit the signed result.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        refuse(key + " is out of range");
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

std::optional<bool> RequestBody::optionalBool(const std::string& key) {
    const json* value = member(key, &json::is_boolean, "a boolean");
    return value ? std::optional<bool>{value->get<bool>()} : std::nullopt;
}

}  // namespace orvex::emulator
