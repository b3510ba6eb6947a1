/*
 * Holds the decoded replies of the account and API-key operations as plain value structs. Each
 * struct pairs its members with a Fields table that ties a member pointer to a JSON key, and the
 * decoder and writers work from that table. A new member therefore needs a row as well, or it is
 * neither read nor written. Equality is defaulted and compares the members, not the table.
 */
#pragma once

#include <optional>
#include <string>

#include "client/records/fields.hpp"
#include "client/records/list.hpp"

// Records of the account and API-key endpoints, members in the service's order.
namespace orvex::client {

// Rows refer to members by pointer, so renaming a C++ member leaves its JSON key unchanged.
struct MeResponse {
    std::string ID;
    std::string Email;
    std::string CreatedAt;

    using Fields = FieldTable<Field<&MeResponse::ID, "id">, Field<&MeResponse::Email, "email">,
                              Field<&MeResponse::CreatedAt, "created_at">>;

    bool operator==(const MeResponse&) const = default;
};

// Carries no key: signing up yields only a message, and Verify delivers the key.
struct SignupResponse {
    std::string Message;

    using Fields = FieldTable<Field<&SignupResponse::Message, "message">>;

    bool operator==(const SignupResponse&) const = default;
};

// Shared by both steps of the password reset.
struct MessageResponse {
    std::string Message;

    using Fields = FieldTable<Field<&MessageResponse::Message, "message">>;

    bool operator==(const MessageResponse&) const = default;
};

struct VerifyResponse {
    std::string APIKey;  // the new key, which the commands store in the configuration
    std::string APIKeyID;

    using Fields = FieldTable<Field<&VerifyResponse::APIKey, "api_key">,
                              Field<&VerifyResponse::APIKeyID, "api_key_id">>;

    bool operator==(const VerifyResponse&) const = default;
};

// Same members as VerifyResponse but a separate type, so the two replies can change independently.
struct LoginResponse {
    std::string APIKey;
    std::string APIKeyID;

    using Fields = FieldTable<Field<&LoginResponse::APIKey, "api_key">,
                              Field<&LoginResponse::APIKeyID, "api_key_id">>;

    bool operator==(const LoginResponse&) const = default;
};

// One entry of ListKeysResponse. It has no member for the full key, which CreateKeyResponse
// carries.
struct APIKeyInfo {
    std::string ID;
    std::string Name;
    std::string KeyPrefix;  // the first characters of the key, for display
    std::string CreatedAt;
    // The row has no omission rule, so the member stays in written JSON even when absent, unlike
    // UsageRecordResponse::EndTime.
    std::optional<std::string> ExpiresAt;  // absent for a key that never expires

    using Fields = FieldTable<Field<&APIKeyInfo::ID, "id">, Field<&APIKeyInfo::Name, "name">,
                              Field<&APIKeyInfo::KeyPrefix, "key_prefix">,
                              Field<&APIKeyInfo::CreatedAt, "created_at">,
                              Field<&APIKeyInfo::ExpiresAt, "expires_at">>;

    bool operator==(const APIKeyInfo&) const = default;
};

struct ListKeysResponse {
    // A missing or null "keys" leaves the list absent, which compares unequal to a present but
    // empty one.
    List<APIKeyInfo> Keys;

    using Fields = FieldTable<Field<&ListKeysResponse::Keys, "keys">>;

    bool operator==(const ListKeysResponse&) const = default;
};

struct CreateKeyResponse {
    std::string ID;
    std::string Name;
    std::string Key;  // the full key, shown only at creation

    using Fields =
        FieldTable<Field<&CreateKeyResponse::ID, "id">, Field<&CreateKeyResponse::Name, "name">,
                   Field<&CreateKeyResponse::Key, "key">>;

    bool operator==(const CreateKeyResponse&) const = default;
};

}  // namespace orvex::client
