#include <cstdio>
#include <regex>
#include <string>

#include "config/yaml.hpp"
#include "text/utf8.hpp"

namespace orvex::config {

namespace {

// Longer texts that start like a number are quoted without matching: quoting is
// always safe, and std::regex recurses once per character.
constexpr size_t kMaxMatchedLength = 100;

bool isIndicator(char c) {
    return std::string_view("-?:,[]{}#&*!|>'\"%@`").find(c) != std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Code points that some YAML readers take as line breaks or invisible marks.
bool isSpecialCodePoint(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF;
}

bool hasControlOrSpecial(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = text::decodeUTF8(s, i, cp);
        if (cp < 0x20 || cp == 0x7F || (len > 0 && isSpecialCodePoint(cp))) {
            return true;
        }
        i += len > 0 ? len : 1;
    }
    return false;
}

// Plain scalars that YAML 1.1 or 1.2 resolves to null, a boolean, a number, a date
// or a merge key, compared without regard to case.
bool readsAsOtherType(std::string_view s) {
    static const std::regex kOtherTypes(
        "~|null|true|false|yes|no|on|off|y|n|<<|="
        "|[-+]?(0b[01_]+|0o[0-7_]+|0x[0-9a-f_]+|[0-9][0-9_]*|[1-9][0-9_]*(:[0-5]?[0-9])+)"
        "|[-+]?(\\.[0-9_]+|[0-9][0-9_]*(\\.[0-9_]*)?)(e[-+]?[0-9]+)?"
        "|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*"
        "|[-+]?\\.inf|\\.nan"
        "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([t \\t].*)?",
        std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    if (s.size() > kMaxMatchedLength) {
        return std::string_view("+-.0123456789").find(s.front()) != std::string_view::npos;
    }
    return std::regex_match(s.begin(), s.end(), kOtherTypes);
}

void appendEscaped(std::string& out, char32_t cp) {
    char buf[12];
    if (cp < 0x100) {
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    }
    out += buf;
}

void appendQuotedChar(std::string& out, char32_t cp, std::string_view raw) {
    switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    if (cp < 0x20 || cp == 0x7F || isSpecialCodePoint(cp)) {
        appendEscaped(out, cp);
    } else {
        out += raw;
    }
}

// Bytes that are not UTF-8 are copied as they are: an escape would stand for a code
// point, not for the byte, and the reader passes such bytes through unchanged.
std::string doubleQuoted(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = text::decodeUTF8(s, i, cp);
        if (len == 0) {
            out += s[i];
            ++i;
            continue;
        }
        appendQuotedChar(out, cp, s.substr(i, len));
        i += len;
    }
    return out + "\"";
}

}  // namespace

bool needsQuotes(std::string_view s) {
    if (s.empty()) {
        return true;
    }
    if (isIndicator(s.front()) || isBlank(s.front()) || isBlank(s.back()) || s.back() == ':') {
        return true;
    }
    if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) {
        return true;
    }
    return hasControlOrSpecial(s) || readsAsOtherType(s);
}

std::string yamlScalar(std::string_view s) {
    return needsQuotes(s) ? doubleQuoted(s) : std::string(s);
}

}  // namespace orvex::config
