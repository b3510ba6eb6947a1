#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "reply.hpp"

namespace orvex::emulator {

// A request body that must be one JSON object, read member by member. The first fault met
// (not JSON, not an object, a member missing or of the wrong type) is kept as the 400 reply;
// reads after it give empty values, so a handler reads everything it needs and then asks
// `fault()` once.
class RequestBody {
public:
    // With `emptyAllowed`, an empty body or a JSON null counts as {}.
    explicit RequestBody(const std::string& text, bool emptyAllowed = false);

    // A string member that must be present and not null.
    std::string text(const std::string& key);
    // Typed members that may be absent (or null).
    std::optional<std::string> optionalText(const std::string& key);
    std::optional<std::int64_t> optionalInteger(const std::string& key);
    std::optional<bool> optionalBool(const std::string& key);

    const nlohmann::json& members() const { return body_; }
    const std::optional<Reply>& fault() const { return fault_; }

private:
    // The member when it is present, not null and of the right type; records a fault otherwise.
    const nlohmann::json* member(const std::string& key,
                                 bool (nlohmann::json::*isType)() const noexcept,
                                 const char* typeName);
    void refuse(const std::string& message);

    nlohmann::json body_ = nlohmann::json::object();
    std::optional<Reply> fault_;
};

}  // namespace orvex::emulator
