#include "cli/offers.hpp"

#include "text/printable.hpp"
#include "text/utf8.hpp"

namespace orvex::cli {

namespace {

// Printable ASCII other than the space: the common case of a description, taken
// without decoding.
bool plainASCII(char c) { return c > ' ' && c < '\x7f'; }

// The ASCII a value may hold: characters that no shell gives a meaning to in a word.
// A value never starts with "-" (it would be an option) or "=" (zsh expands "=name").
bool inertASCII(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '_':
        case '.':
        case ':':
        case '@':
        case '+':
        case '/':
            return true;
        case '-':
        case '=':
            return !first;
        default:
            return false;
    }
}

// Whether a value can go onto the command line as one word that every shell takes
// literally, quoted or not: letters, digits, a few inert marks, and printable
// characters beyond ASCII, which no shell treats as syntax.
bool insertable(std::string_view value) {
    if (value.empty()) return false;
    for (size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x80) {
            if (!inertASCII(static_cast<char>(c), i == 0)) return false;
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = text::decodeUTF8(value, i, cp);
        if (n == 0 || !text::isPrintable(cp)) return false;
        i += n;
    }
    return true;
}

void appendPrintable(std::string& out, std::string_view description) {
    for (size_t i = 0; i < description.size();) {
        if (plainASCII(description[i]) || description[i] == ' ') {
            out += description[i++];
            continue;
        }
        char32_t cp = 0;
        const size_t n = text::decodeUTF8(description, i, cp);
        if (n == 0 || !text::isPrintable(cp)) {
            out += ' ';
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(description, i, n);
        i += n;
    }
}

}  // namespace

void Offers::add(std::string_view value, std::string_view description) {
    if (!value.starts_with(partial_) || !insertable(value)) return;
    text_ += lead_;
    text_ += value;
    if (descriptions_ && !description.empty()) {
        text_ += '\t';
        appendPrintable(text_, description);
    }
    text_ += '\n';
}

}  // namespace orvex::cli
