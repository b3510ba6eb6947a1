#include "text/quote.hpp"

#include <cstdio>

#include "text/printable.hpp"

namespace orvex::text {

size_t decodeUTF8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    cp = b0;
    if (b0 < 0x80) return 1;
    size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        cp = b0;
        return 0;
    }
    if (i + len > s.size()) {
        cp = b0;
        return 0;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = b0;
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = b0;
        return 0;
    }
    return len;
}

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

namespace {

void appendEscaped(std::string& out, char32_t cp, char quoteMark) {
    char buf[16];
    if (cp == static_cast<char32_t>(quoteMark) || cp == '\\') {
        out += '\\';
        out += static_cast<char>(cp);
        return;
    }
    if (isPrintable(cp)) {
        appendUTF8(out, cp);
        return;
    }
    switch (cp) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\v':
            out += "\\v";
            return;
        default:
            break;
    }
    if (cp < 0x20 || cp == 0x7F) {
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
    } else if (cp < 0x10000) {
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
    }
    out += buf;
}

}  // namespace

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = decodeUTF8(s, i, cp);
        if (n == 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(s[i]));
            out += buf;
            ++i;
            continue;
        }
        appendEscaped(out, cp, '"');
        i += n;
    }
    return out + "\"";
}

std::string quoteFirstChar(std::string_view s) {
    char32_t cp;
    if (decodeUTF8(s, 0, cp) == 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "'\\x%02x'", static_cast<unsigned>(cp));
        return buf;
    }
    std::string out = "'";
    appendEscaped(out, cp, '\'');
    return out + "'";
}

namespace {

// A word can stand between back quotes when it is valid UTF-8 without a back quote
// and without control characters other than tab.
bool canBackQuote(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = decodeUTF8(s, i, cp);
        if (n == 0 || cp == '`' || cp == 0xFEFF) return false;
        if (cp != '\t' && (cp < 0x20 || cp == 0x7F)) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string backQuoteList(const std::vector<std::string>& words) {
    std::string out = "[";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += canBackQuote(words[i]) ? "`" + words[i] + "`" : quote(words[i]);
    }
    return out + "]";
}

}  // namespace orvex::text
