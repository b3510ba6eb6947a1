#include "support/go_unquote.hpp"

#include "text/utf8.hpp"

namespace orvex::fuzz {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<char32_t> readHex(std::string_view s, size_t& i, size_t digits) {
    if (i + digits > s.size()) return std::nullopt;
    char32_t v = 0;
    for (size_t k = 0; k < digits; ++k) {
        const int d = hexValue(s[i + k]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<char32_t>(d);
    }
    i += digits;
    return v;
}

bool isScalarValue(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// One escape after its backslash, at s[i]; appends what it stands for. \xNN is a byte,
// the other escapes are code points. The quote that closes the literal may be escaped,
// the other one may not.
bool readEscape(std::string_view s, size_t& i, char quote, std::string& out) {
    if (i >= s.size()) return false;
    const char c = s[i++];
    switch (c) {
        case 'a':
            out += '\a';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'v':
            out += '\v';
            return true;
        case '\\':
            out += '\\';
            return true;
        default:
            break;
    }
    if (c == quote) {
        out += c;
        return true;
    }
    const size_t digits = c == 'x' ? 2 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
    if (digits == 0) return false;
    const auto v = readHex(s, i, digits);
    if (!v) return false;
    if (c == 'x') {
        out += static_cast<char>(*v);
        return true;
    }
    if (!isScalarValue(*v)) return false;
    text::appendUTF8(out, *v);
    return true;
}

// The body of a literal between its quotes.
std::optional<std::string> readBody(std::string_view s, char quote) {
    if (s.size() < 2 || s.front() != quote || s.back() != quote) return std::nullopt;
    const std::string_view body = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < body.size();) {
        const char c = body[i++];
        if (c == quote || c == '\n') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (!readEscape(body, i, quote, out)) return std::nullopt;
    }
    return out;
}

}  // namespace

size_t decodeOne(std::string_view text, size_t i, char32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The second byte's range depends on the first (no overlong forms, no surrogates,
    // nothing past U+10FFFF); the later ones are plain continuation bytes.
    size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        lo = b0 == 0xE0 ? 0xA0 : 0x80;
        hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + len > text.size() || byte(1) < lo || byte(1) > hi) return 0;
    char32_t v = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (byte(k) & 0x3F);
    }
    cp = v;
    return len;
}

std::optional<std::string> unquote(std::string_view literal) { return readBody(literal, '"'); }

std::optional<char32_t> unquoteChar(std::string_view literal) {
    const auto body = readBody(literal, '\'');
    if (!body || body->empty()) return std::nullopt;
    // One code point, or one byte from \xNN.
    char32_t cp = 0;
    const size_t n = decodeOne(*body, 0, cp);
    if (n == body->size()) return cp;
    if (body->size() == 1) return static_cast<unsigned char>((*body)[0]);
    return std::nullopt;
}

}  // namespace orvex::fuzz
