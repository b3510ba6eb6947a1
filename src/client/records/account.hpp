#pragma once

#include <optional>
#include <string>

#include "client/records/list.hpp"

// Records of the account and API-key endpoints, members in the service's order.
namespace orvex::client {

struct MeResponse {
    std::string ID;
    std::string Email;
    std::string CreatedAt;

    bool operator==(const MeResponse&) const = default;
};

struct SignupResponse {
    std::string Message;

    bool operator==(const SignupResponse&) const = default;
};

struct MessageResponse {
    std::string Message;

    bool operator==(const MessageResponse&) const = default;
};

struct VerifyResponse {
    std::string APIKey;  // the new key, which the commands store in the configuration
    std::string APIKeyID;

    bool operator==(const VerifyResponse&) const = default;
};

struct LoginResponse {
    std::string APIKey;
    std::string APIKeyID;

    bool operator==(const LoginResponse&) const = default;
};

struct APIKeyInfo {
    std::string ID;
    std::string Name;
    std::string KeyPrefix;  // the first characters of the key, for display
    std::string CreatedAt;
    std::optional<std::string> ExpiresAt;  // absent for a key that never expires

    bool operator==(const APIKeyInfo&) const = default;
};

struct ListKeysResponse {
    List<APIKeyInfo> Keys;

    bool operator==(const ListKeysResponse&) const = default;
};

struct CreateKeyResponse {
    std::string ID;
    std::string Name;
    std::string Key;  // the full key, shown only at creation

    bool operator==(const CreateKeyResponse&) const = default;
};

}  // namespace orvex::client
