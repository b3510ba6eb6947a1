/*
 * Wraps OpenSSL for random bytes, SHA-256, base64 and password hashes, and builds UUIDs and
 * numeric codes from the same random source. Binary values travel as std::string; the hex forms
 * are what a PasswordHash stores. hashPassword draws a salt and records it with the iteration
 * count, and checkPassword repeats the derivation from those stored values and compares the
 * results with sameSecret.
 */
#include "crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace orvex::emulator {

namespace {

// Applies to new hashes only: each stored hash carries its own count, so changing this leaves
// existing ones verifiable.
constexpr int kPasswordIterations = 100000;

std::string hexDecode(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        // Expects text made by hexEncode; std::stoi throws when a pair does not start with a hex
        // digit.
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    // -1 marks a character outside the alphabet, '=' included, which is how base64Decode refuses
    // padding in the middle.
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

std::string pbkdf2(const std::string& password, const std::string& salt, int iterations) {
    std::string out(32, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(),
                      static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

}  // namespace

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        // Without a working random source no secret we hand out would be safe.
        std::fputs("orvex-emulator: random source failed\n", stderr);
        std::abort();
    }
    return out;
}

std::string hexEncode(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type matters: a negative char would shift to a negative index. Byte 0xaf gives
    // 'a' (10) and then 'f' (15).
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string sha256(const std::string& data) {
    std::string out(32, '\0');
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(out.data()), &len,
               EVP_sha256(), nullptr);
    return out;
}

std::string sha256Hex(const std::string& data) { return hexEncode(sha256(data)); }

std::string base64Encode(const std::string& bytes, bool pad) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. Five bytes need 8 + 1; the resize drops the NUL, and without
    // padding 7 characters remain.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    if (!pad) {
        while (!out.empty() && out.back() == '=') {
            out.pop_back();
        }
    }
    return out;
}

// Strict, as OpenSSH reads key data: padding only at the end, and no stray bits in the last
// group, so that one text stands for one byte string.
std::optional<std::string> base64Decode(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::string out;
    std::uint32_t bits = 0;
    int pending = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        int value = sextet(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // Old bits run off the top harmlessly, since they have already been written out; only the
        // lowest `pending` bits still count.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<char>((bits >> pending) & 0xff));
        }
    }
    // Bits left over after the last whole byte must be zero. "TQ==" yields 'M' with four zero bits
    // left; "TR==" would yield the same byte but leaves a 1, so it is refused.
    if ((bits & ((1u << pending) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

PasswordHash hashPassword(const std::string& password) {
    std::string salt = randomBytes(16);
    return {hexEncode(salt), hexEncode(pbkdf2(password, salt, kPasswordIterations)),
            kPasswordIterations};
}

bool checkPassword(const PasswordHash& stored, const std::string& password) {
    // A default-constructed PasswordHash has no iterations and no salt, and so matches no
    // password.
    if (stored.iterations <= 0 || stored.saltHex.empty()) {
        return false;
    }
    std::string computed =
        hexEncode(pbkdf2(password, hexDecode(stored.saltHex), stored.iterations));
    return sameSecret(computed, stored.hashHex);
}

bool sameSecret(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp needs equal lengths, so the size test comes first; a difference in length does
    // return early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newUUID() {
    std::string b = randomBytes(16);
    // Sets the top four bits of byte 6 to version 4 and the top two of byte 8 to the variant 10,
    // so the fourth group starts with 8, 9, a or b.
    b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
    std::string h = hexEncode(b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20, 12);
}

std::string newCode() {
    std::string b = randomBytes(4);
    unsigned v = 0;
    for (unsigned char c : b) {
        // Joins the four bytes into one 32-bit number, first byte highest: 00 00 00 2a is 42,
        // printed as "000042".
        v = (v << 8) | c;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06u", v % 1000000u);
    return buf;
}

}  // namespace orvex::emulator
