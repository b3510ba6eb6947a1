/*
 * Computes the fingerprint of a public key line, or says why the line is refused. The checks run
 * in order: a listed type, decodable base64 of at least four bytes, then a blob that names the
 * same type; only then is the blob hashed.
 */
#include "ssh_fingerprint.hpp"

#include <array>
#include <sstream>

#include "crypto.hpp"

namespace orvex::emulator {

namespace {

constexpr std::array kKeyTypes = {"ssh-ed25519",
                                  "ssh-rsa",
                                  "ecdsa-sha2-nistp256",
                                  "ecdsa-sha2-nistp384",
                                  "ecdsa-sha2-nistp521",
                                  "sk-ssh-ed25519@openssh.com",
                                  "sk-ecdsa-sha2-nistp256@openssh.com"};

bool knownType(const std::string& type) {
    for (const char* t : kKeyTypes) {
        if (type == t) {
            return true;
        }
    }
    return false;
}

// The blob opens with the key type as an SSH string: a 32-bit big-endian length, then the bytes.
bool blobNames(const std::string& blob, const std::string& type) {
    // Reads four bytes unchecked, so the caller must have made sure they exist. For ssh-rsa they
    // are 0, 0, 0, 7, giving len 7. The cast keeps bytes from 0x80 up from being sign-extended.
    std::size_t len = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        len = (len << 8) | static_cast<unsigned char>(blob[i]);
    }
    return len <= blob.size() - 4 && blob.substr(4, len) == type;
}

}  // namespace

std::expected<std::string, std::string> sshFingerprint(const std::string& line) {
    std::istringstream words(line);
    std::string type;
    std::string encoded;
    // Any comment after the second word is ignored. A missing word leaves its string empty, which
    // the checks below refuse.
    words >> type >> encoded;
    if (!knownType(type)) {
        return std::unexpected(
            "public_key must be an OpenSSH public key line (ssh-ed25519, ssh-rsa, ecdsa-...)");
    }
    auto blob = base64Decode(encoded);
    if (!blob || blob->size() < 4) {
        return std::unexpected("public_key has no valid base64 key data");
    }
    if (!blobNames(*blob, type)) {
        return std::unexpected("public_key data does not match its type " + type);
    }
    return "SHA256:" + base64Encode(sha256(*blob), false);
}

}  // namespace orvex::emulator
