#pragma once

#include <optional>
#include <string>
#include <string_view>

// Readers for the quoted forms that messages carry, written apart from the code that
// writes them so that each can be held against the other.
namespace orvex::fuzz {

// The bytes a Go double-quoted string literal stands for: "..." with the escapes \a \b
// \f \n \r \t \v \\ \" \xNN \uNNNN \UNNNNNNNN and no raw newline. Nothing for a text
// that is not exactly one such literal; \u and \U must name a Unicode scalar value.
std::optional<std::string> unquote(std::string_view literal);

// The code point of a Go character literal: 'x', '\n', '\'', '\x1b', '\u00e9'.
std::optional<char32_t> unquoteChar(std::string_view literal);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); when it is, each code point is handed to visit.
template <class Visit>
bool eachCodePoint(std::string_view text, Visit visit);

// One code point of well-formed UTF-8 at text[i]: its length, or 0 when there is none.
size_t decodeOne(std::string_view text, size_t i, char32_t& cp);

template <class Visit>
bool eachCodePoint(std::string_view text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = decodeOne(text, i, cp);
        if (n == 0) {
            return false;
        }
        visit(cp);
        i += n;
    }
    return true;
}

}  // namespace orvex::fuzz
