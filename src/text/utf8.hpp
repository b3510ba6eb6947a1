#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::text {

// UTF-8, and the UTF-16 units and hex digits of \u escapes: the one place that knows how
// characters are written down, for every reader and writer of text here.

// U+FFFD, what stands in for bytes that are not UTF-8 and for half a surrogate pair.
inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr std::string_view kReplacementUTF8 = "\xEF\xBF\xBD";

// What a byte says of the UTF-8 sequence it starts: the sequence's length (1 for ASCII, 0
// for a byte that starts none) and the range its second byte must lie in; every later one
// lies in 0x80..0xBF. The range is narrower after E0, ED, F0 and F4, so that overlong
// forms, surrogates and code points above U+10FFFF are no characters.
struct UTF8Start {
    uint8_t length;
    uint8_t low, high;
};

constexpr UTF8Start utf8Start(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, static_cast<uint8_t>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<uint8_t>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, static_cast<uint8_t>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<uint8_t>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return {0, 0, 0};
}

// Decodes one UTF-8 code point at s[i]; returns its length in bytes (0 for an invalid
// sequence, in which case cp is the byte itself).
size_t decodeUTF8(std::string_view s, size_t i, char32_t& cp);

// Appends the UTF-8 encoding of cp.
void appendUTF8(std::string& out, char32_t cp);

// The two halves of a code point above U+FFFF in UTF-16, as \u escapes write it.
constexpr bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point of a high and a low surrogate.
constexpr char32_t joinSurrogates(uint32_t high, uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Whether cp is a character that UTF-8 can hold: at most U+10FFFF, and no surrogate.
constexpr bool isScalarValue(uint32_t cp) { return cp <= 0x10FFFF && !isSurrogate(cp); }

// The value of a hex digit of either case, or -1.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace orvex::text
