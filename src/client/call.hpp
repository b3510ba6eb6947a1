#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.hpp"

namespace orvex::client {

// One parameter of a query: a text goes out escaped and only when it is not empty, a
// number always, a flag as "true" and only when it is set.
struct QueryParam {
    std::string_view name;
    std::variant<std::string_view, int64_t, bool> value;
};

// A password sent as the text member `member` of the body (text::addPassword).
struct Password {
    std::string_view text;
    std::string_view member;
};

// The request of an operation as its row in client/operations.hpp gives it. Its values
// are the row's parameters, so it lives no longer than the call of the operation.
struct Call {
    std::string_view method;  // GET, POST, DELETE
    // Each "{}" takes the next segment as formPath does: a segment that checkSegment
    // refuses fails the operation before anything is sent.
    std::string_view path;
    std::initializer_list<std::string_view> segments;
    std::initializer_list<QueryParam> query;  // after "?", joined by "&", in this order
    std::optional<Result<std::string>> body;  // JSON text; an encoding failure fails the call
    bool withKey = true;                      // false: the key is never sent
    // Secrets that go out in the body, which a reply may repeat: they are masked in
    // everything printed from now on, like the key.
    std::optional<Password> password;
    std::optional<std::string_view> secret;
};

}  // namespace orvex::client
