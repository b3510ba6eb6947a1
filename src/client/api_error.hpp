#pragma once

#include <string>

namespace orvex::client {

// The error of every service reply with status 400 or more.
struct APIError {
    int StatusCode = 0;
    std::string Message;
    std::string Code;

    // "API error 409 (DUPLICATE_KEY): ..." or "API error 404: ..." without a code.
    std::string text() const {
        std::string s = "API error " + std::to_string(StatusCode);
        if (!Code.empty()) s += " (" + Code + ")";
        return s + ": " + Message;
    }
};

}  // namespace orvex::client
