#include "text/control_escape.hpp"

#include "text/utf8.hpp"

namespace orvex::text {

namespace {

// One character of the text as the escaping sees it.
struct Char {
    enum class Shown { AsIs, Byte, CodePoint };  // kept, \xNN, \u00NN
    size_t length;
    Shown shown;
    unsigned value;  // the byte or code point an escape names
};

Char charAt(std::string_view text, size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        const bool control = (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f;
        return {1, control ? Char::Shown::Byte : Char::Shown::AsIs, byte};
    }
    char32_t cp = 0;
    const size_t length = decodeUTF8(text, i, cp);
    if (length == 0) {
        return {1, byte <= 0x9f ? Char::Shown::Byte : Char::Shown::AsIs, byte};
    }
    const bool c1 = cp <= 0x9f;  // a valid sequence of two or more bytes is U+0080 or above
    return {length, c1 ? Char::Shown::CodePoint : Char::Shown::AsIs, static_cast<unsigned>(cp)};
}

// "\x1b" for a byte, "\u009b" for a C1 code point.
std::string_view escapeOf(const Char& c, char (&buf)[8]) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t n = 0;
    buf[n++] = '\\';
    if (c.shown == Char::Shown::CodePoint) {
        buf[n++] = 'u';
        buf[n++] = '0';
        buf[n++] = '0';
    } else {
        buf[n++] = 'x';
    }
    buf[n++] = kHex[(c.value >> 4) & 0xf];
    buf[n++] = kHex[c.value & 0xf];
    return {buf, n};
}

}  // namespace

size_t escapeControls(std::string_view text, size_t from, size_t stop,
                      const std::function<void(std::string_view)>& put) {
    size_t i = from;
    size_t kept = from;  // start of the run of bytes kept as they are
    char buf[8];
    while (i < stop) {
        if constexpr (word_scan::kUsable) {
            // Plain text, nearly all of any output, passes sixteen bytes at a time.
            while (i + 16 <= stop && (escapeSuspects(word_scan::load(text.data() + i)) |
                                      escapeSuspects(word_scan::load(text.data() + i + 8))) == 0) {
                i += 16;
            }
            if (i == stop) {
                break;
            }
            if (i + 8 <= stop) {
                const uint64_t found = escapeSuspects(word_scan::load(text.data() + i));
                if (found == 0) {
                    i += 8;
                    continue;
                }
                i += word_scan::lowest(found);
            }
        }
        const Char c = charAt(text, i);
        if (c.shown != Char::Shown::AsIs) {
            if (i > kept) {
                put(text.substr(kept, i - kept));
            }
            put(escapeOf(c, buf));
            kept = i + c.length;
        }
        i += c.length;
    }
    if (i > kept) {
        put(text.substr(kept, i - kept));
    }
    return i;
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    escapeControls(text, 0, text.size(), [&out](std::string_view piece) { out.append(piece); });
    return out;
}

namespace {

// The escape of a line break at text[i], or empty; sets `length` to its length in bytes.
std::string_view lineBreakAt(std::string_view text, size_t i, size_t& length) {
    length = 1;
    switch (text[i]) {
        case '\t':
            return "\\x09";
        case '\n':
            return "\\x0a";
        case '\r':
            return "\\x0d";
        default:
            break;
    }
    const std::string_view three = text.substr(i, 3);
    if (three == "\xe2\x80\xa8" || three == "\xe2\x80\xa9") {
        length = 3;
        return three[2] == '\xa8' ? "\\u2028" : "\\u2029";
    }
    return {};
}

}  // namespace

void appendOneLine(std::string& out, std::string_view text) {
    if (isPrintableASCII(text)) {
        out.append(text);
        return;
    }
    size_t i = 0;
    size_t kept = 0;  // start of the bytes not yet copied
    while (i < text.size()) {
        if constexpr (word_scan::kUsable) {
            if (i + 8 <= text.size()) {
                // A line break is a control or begins above 0x7f: plain ASCII, nearly all
                // of any value, passes a word at a time.
                const uint64_t found = escapeSuspects(word_scan::load(text.data() + i));
                if (found == 0) {
                    i += 8;
                    continue;
                }
                i += word_scan::lowest(found);
            }
        }
        size_t length = 1;
        const std::string_view escape = lineBreakAt(text, i, length);
        if (!escape.empty()) {
            out.append(text, kept, i - kept);
            out += escape;
            kept = i + length;
        }
        i += length;
    }
    out.append(text, kept);
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendOneLine(out, text);
    return out;
}

size_t escapedWidthAt(std::string_view text, size_t i, size_t& length) {
    const Char c = charAt(text, i);
    length = c.length;
    switch (c.shown) {
        case Char::Shown::AsIs:
            return 1;
        case Char::Shown::Byte:
            return 4;
        case Char::Shown::CodePoint:
            return 6;
    }
    return 1;
}

}  // namespace orvex::text
