/*
 * Converts between UTF-8 bytes and code points, one character per call; utf8Start supplies the
 * sequence length and second-byte range for decoding.
 */
#include "text/utf8.hpp"

namespace orvex::text {

size_t decodeUTF8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    cp = b0;
    if (b0 < 0x80) {
        return 1;
    }
    const UTF8Start start = utf8Start(b0);
    // Callers keep i below s.size(), so the subtraction cannot wrap; a sequence cut short by the
    // end of s is invalid.
    if (start.length == 0 || start.length > s.size() - i) {
        return 0;
    }
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    char32_t value = b0 & (0x7Fu >> start.length);  // the lead byte's bits of the code point
    unsigned low = start.low;
    unsigned high = start.high;
    for (size_t k = 1; k < start.length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < low || b > high) {
            return 0;
        }
        value = (value << 6) | (b & 0x3Fu);
        // Only the second byte's range depends on the lead byte.
        low = 0x80;
        high = 0xBF;
    }
    cp = value;
    return start.length;
}

// The lead byte takes the top bits, each later byte six more.
void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace orvex::text
