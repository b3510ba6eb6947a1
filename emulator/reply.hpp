#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace orvex::emulator {

// What a handler answers: a status and a JSON body (a discarded body means "no content").
struct Reply {
  int status = 200;
  nlohmann::json body = nlohmann::json(nlohmann::json::value_t::discarded);
};

template <typename T>
using Checked = std::expected<T, Reply>;

Reply ok(nlohmann::json body, int status = 200);
Reply noContent();
// The service's error body: {"error": message, "code": code}.
Reply failure(int status, const std::string& code, const std::string& message);
Reply notFound(const std::string& what);
Reply invalid(const std::string& message);

// A request body that must be one JSON object (an empty body or null count as {} when allowed).
Checked<nlohmann::json> objectBody(const std::string& text, bool nullAllowed);

// Typed members of a request object: absent (or null) gives nothing, a wrong type a 400.
Checked<std::optional<std::string>> optionalString(const nlohmann::json& body, const std::string& key);
Checked<std::string> requiredString(const nlohmann::json& body, const std::string& key);
Checked<std::optional<std::int64_t>> optionalInteger(const nlohmann::json& body, const std::string& key);
Checked<std::optional<bool>> optionalBool(const nlohmann::json& body, const std::string& key);

}  // namespace orvex::emulator
