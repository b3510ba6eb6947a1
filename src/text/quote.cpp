/*
 * Turns text into quoted, escaped form for display, one decoded character at a time. The
 * double-quoted and single-quoted forms share one escaping routine, told which quote mark is in
 * use. The list form tests each word first and falls back to double quotes where back quotes,
 * which have no escapes, could not show it faithfully.
 */
#include "text/quote.hpp"

#include <cstdio>

#include "text/printable.hpp"
#include "text/utf8.hpp"

namespace orvex::text {

namespace {

void appendEscaped(std::string& out, char32_t cp, char quoteMark) {
    char buf[16];
    // Tested before isPrintable, since the quote mark and the backslash are printable and would
    // otherwise go out bare.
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
        // Only one byte is consumed, so decoding resumes at the very next byte and a valid
        // character there is kept.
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
    // With ' as the mark, a double quote stays bare here and a single quote gets the backslash.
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
        // An empty word passes the test and shows as two back quotes, so it still has a place in
        // the list.
        out += canBackQuote(words[i]) ? "`" + words[i] + "`" : quote(words[i]);
    }
    return out + "]";
}

}  // namespace orvex::text
