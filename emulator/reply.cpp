#include "reply.hpp"

#include <limits>

namespace orvex::emulator {

using nlohmann::json;

Reply ok(json body, int status) {
  return {status, std::move(body)};
}

Reply noContent() {
  return {204, json(json::value_t::discarded)};
}

Reply failure(int status, const std::string& code, const std::string& message) {
  return {status, json{{"error", message}, {"code", code}}};
}

Reply notFound(const std::string& what) {
  return failure(404, "NOT_FOUND", what + " not found");
}

Reply invalid(const std::string& message) {
  return failure(400, "VALIDATION_ERROR", message);
}

Checked<json> objectBody(const std::string& text, bool nullAllowed) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    if (nullAllowed) {
      return json::object();
    }
    return std::unexpected(invalid("request body is required"));
  }
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    return std::unexpected(invalid("request body is not valid JSON"));
  }
  if (parsed.is_null() && nullAllowed) {
    return json::object();
  }
  if (!parsed.is_object()) {
    return std::unexpected(invalid("request body must be a JSON object"));
  }
  return parsed;
}

Checked<std::optional<std::string>> optionalString(const json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    return std::optional<std::string>{};
  }
  if (!it->is_string()) {
    return std::unexpected(invalid(key + " must be a string"));
  }
  return std::optional<std::string>{it->get<std::string>()};
}

Checked<std::string> requiredString(const json& body, const std::string& key) {
  auto value = optionalString(body, key);
  if (!value) {
    return std::unexpected(value.error());
  }
  if (!value->has_value()) {
    return std::unexpected(invalid(key + " is required"));
  }
  return **value;
}

Checked<std::optional<std::int64_t>> optionalInteger(const json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    return std::optional<std::int64_t>{};
  }
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid(key + " is out of range"));
    }
    return std::optional<std::int64_t>{static_cast<std::int64_t>(u)};
  }
  if (!it->is_number_integer()) {
    return std::unexpected(invalid(key + " must be an integer"));
  }
  return std::optional<std::int64_t>{it->get<std::int64_t>()};
}

Checked<std::optional<bool>> optionalBool(const json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    return std::optional<bool>{};
  }
  if (!it->is_boolean()) {
    return std::unexpected(invalid(key + " must be a boolean"));
  }
  return std::optional<bool>{it->get<bool>()};
}

}  // namespace orvex::emulator
