#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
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
// A body over the limit, whether its length was declared or found out while reading.
Reply bodyTooLarge();

}  // namespace orvex::emulator
