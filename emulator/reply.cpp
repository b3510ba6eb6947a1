/*
 * Builds the replies that handlers return: the success helpers fill in status and body directly,
 * while the error helpers all go through `failure`, which keeps the error JSON in one shape.
 */
#include "reply.hpp"

namespace orvex::emulator {

using nlohmann::json;

Reply ok(json body, int status) { return {status, std::move(body)}; }

Reply noContent() { return {204, json(json::value_t::discarded)}; }

Reply failure(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", message}, {"code", code}}};
}

Reply notFound(const std::string& what) { return failure(404, "NOT_FOUND", what + " not found"); }

Reply invalid(const std::string& message) { return failure(400, "VALIDATION_ERROR", message); }

Reply bodyTooLarge() { return invalid("request body is larger than 1 MiB"); }

}  // namespace orvex::emulator
