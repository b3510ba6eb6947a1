#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace orvex {

// The error of every service reply with status 400 or more. It lives here, with the
// error value that carries it, so that every layer can test for it.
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

// An error is a value: a message that grows a "context: " prefix on its way up.
// A service error keeps its APIError through every wrap, so callers can still test it.
// The program's exit status travels with it (1 unless a command says otherwise, as a
// wait does for a job that failed or a limit that ran out), also through every wrap.
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    explicit Error(APIError api)
        : message_(api.text()), api_(std::make_shared<const APIError>(std::move(api))) {}

    const std::string& message() const { return message_; }

    // The service error inside, or nullptr when this error did not come from a reply.
    const APIError* api() const { return api_.get(); }

    int exitStatus() const { return exitStatus_; }

    // Whether the way to the service failed (no connection, a timeout, a reply cut
    // short) rather than the request or its reply: what a later try may not meet again.
    bool isNetworkFailure() const { return isNetworkFailure_; }

    Error asNetworkFailure() const {
        Error e = *this;
        e.isNetworkFailure_ = true;
        return e;
    }

    // The same error, ending the program with status instead.
    Error withExitStatus(int status) const {
        Error e = *this;
        e.exitStatus_ = status;
        return e;
    }

    Error wrap(std::string_view context) const {
        Error e = *this;
        e.message_ = std::string(context) + ": " + message_;
        return e;
    }

private:
    std::string message_;
    std::shared_ptr<const APIError> api_;
    int exitStatus_ = 1;
    bool isNetworkFailure_ = false;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}

inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace orvex
