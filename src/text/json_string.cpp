#include "text/json_string.hpp"

#include <array>
#include <cstdint>

#include "text/utf8.hpp"
#include "text/word_scan.hpp"

namespace orvex::text {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, char32_t cp) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(cp >> shift) & 0xF];
    }
}

// ASCII bytes that go out as they are.
constexpr std::array<bool, 128> kPlainASCII = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x7f; ++c) {
        plain[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    }
    return plain;
}();

// The bytes of eight that do not go out as they are: those below 0x20, from 0x7f up, and
// " \ < > &. '"' (0x22) and '&' (0x26) differ in one bit, as do '<' (0x3c) and '>' (0x3e),
// so each pair is one test.
uint64_t notPlain(uint64_t w) {
    using namespace word_scan;
    return below(w, 0x20) | high(w) | equal(w, 0x7f) | equal(w, '\\') |
           equal(w & ~(kOnes * 0x04), '"') | equal(w & ~(kOnes * 0x02), '<');
}

// Where the run of plain ASCII bytes from i ends, looked at eight bytes at a time: most
// of a long document is such runs.
size_t plainRunEnd(std::string_view s, size_t i) {
    if constexpr (word_scan::kUsable) {
        for (; i + 8 <= s.size(); i += 8) {
            if (const uint64_t found = notPlain(word_scan::load(s.data() + i)); found != 0) {
                return i + word_scan::lowest(found);
            }
        }
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80 &&
           kPlainASCII[static_cast<unsigned char>(s[i])]) {
        ++i;
    }
    return i;
}

// Beyond what JSON requires: DEL and the C1 controls (CSI and OSC among them), which a
// terminal obeys when the document is shown as it is.
bool needsEscape(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == '"' || cp == '\\' || cp == '<' ||
           cp == '>' || cp == '&' || cp == 0x2028 || cp == 0x2029;
}

void appendEscape(std::string& out, char32_t cp) {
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
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            appendUnicodeEscape(out, cp);
            return;
    }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t plain = 0;  // start of the run of bytes copied as they are
    for (size_t i = plainRunEnd(s, 0); i < s.size(); i = plainRunEnd(s, i)) {
        char32_t cp;
        const size_t n = decodeUTF8(s, i, cp);
        if (n != 0 && !needsEscape(cp)) {
            i += n;
            continue;
        }
        out.append(s, plain, i - plain);
        if (n == 0) {
            appendUnicodeEscape(out, kReplacementChar);
            i += 1;
        } else {
            appendEscape(out, cp);
            i += n;
        }
        plain = i;
    }
    out.append(s, plain);
    out += '"';
}

}  // namespace orvex::text
