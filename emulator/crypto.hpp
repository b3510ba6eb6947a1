#pragma once

#include <optional>
#include <string>

namespace orvex::emulator {

// Bytes from the operating system's secure random source (through OpenSSL).
std::string randomBytes(std::size_t n);
std::string hexEncode(const std::string& bytes);
std::string sha256(const std::string& data);
std::string sha256Hex(const std::string& data);
std::string base64Encode(const std::string& bytes, bool pad);
std::optional<std::string> base64Decode(const std::string& text);

// Password hashing: PBKDF2-HMAC-SHA256 over a per-account random salt.
struct PasswordHash {
    std::string saltHex;
    std::string hashHex;
    int iterations = 0;
};
PasswordHash hashPassword(const std::string& password);
bool checkPassword(const PasswordHash& stored, const std::string& password);

// Equal-length-independent comparison that does not stop at the first difference.
bool sameSecret(const std::string& a, const std::string& b);

// A random version-4 UUID in the 8-4-4-4-12 form.
std::string newUUID();
// A random six-digit code, zero-padded.
std::string newCode();

}  // namespace orvex::emulator
