// libFuzzer target: arbitrary bytes through the %q and %#q forms of messages.
//
// A quoted text starts and ends with a double quote, is valid UTF-8, holds no raw
// control character (C0, DEL, C1, line and paragraph separators), and reads back, as a
// Go string literal, to exactly the bytes it was made from. A quoted first character
// reads back to that character, or to the byte that starts none. A back-quoted list
// holds every word (the input cut at NUL bytes), each either raw between back quotes or
// double-quoted as above.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/go_unquote.hpp"
#include "text/quote.hpp"

namespace {

using orvex::fuzz::eachCodePoint;

bool isRawControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool cleanText(std::string_view quoted) {
    bool clean = true;
    const bool utf8 =
        eachCodePoint(quoted, [&](char32_t cp) { clean = clean && !isRawControl(cp); });
    return utf8 && clean;
}

void checkQuote(std::string_view s) {
    const std::string q = orvex::text::quote(s);
    if (q.size() < 2 || q.front() != '"' || q.back() != '"' || !cleanText(q)) {
        std::abort();
    }
    const auto back = orvex::fuzz::unquote(q);
    if (!back || *back != s) {
        std::abort();
    }
}

// The first character whole, or the first byte as \xNN when it starts no character.
void checkQuoteFirstChar(std::string_view s) {
    const std::string q = orvex::text::quoteFirstChar(s);
    if (!cleanText(q)) {
        std::abort();
    }
    const auto back = orvex::fuzz::unquoteChar(q);
    char32_t cp = 0;
    if (orvex::fuzz::decodeOne(s, 0, cp) == 0) {
        char want[8];
        std::snprintf(want, sizeof want, "'\\x%02x'", static_cast<unsigned char>(s[0]));
        if (q != want) {
            std::abort();
        }
        cp = static_cast<unsigned char>(s[0]);
    }
    if (!back || *back != cp) {
        std::abort();
    }
}

// [`a` "b\n"]: the words in order, split on the single spaces between them.
void checkBackQuoteList(std::string_view s) {
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\0') {
            words.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string list = orvex::text::backQuoteList(words);
    if (list.size() < 2 || list.front() != '[' || list.back() != ']') {
        std::abort();
    }
    std::string_view rest = std::string_view(list).substr(1, list.size() - 2);
    for (size_t k = 0; k < words.size(); ++k) {
        if (k > 0) {
            if (rest.empty() || rest[0] != ' ') std::abort();
            rest.remove_prefix(1);
        }
        if (rest.empty()) std::abort();
        std::string_view item;
        if (rest[0] == '`') {
            const size_t close = rest.find('`', 1);
            if (close == std::string_view::npos) std::abort();
            item = rest.substr(0, close + 1);
            if (item.substr(1, item.size() - 2) != words[k]) std::abort();
        } else {
            // A double-quoted word ends at the first quote that no backslash escapes.
            size_t i = 1;
            while (i < rest.size() && rest[i] != '"') i += rest[i] == '\\' ? 2 : 1;
            if (i >= rest.size()) std::abort();
            item = rest.substr(0, i + 1);
            const auto back = orvex::fuzz::unquote(item);
            if (!back || *back != words[k]) std::abort();
        }
        // Raw or quoted, a word may not carry what would break the line: back quotes hold
        // valid UTF-8 without C0 controls other than tab, DEL or a byte order mark.
        bool clean = true;
        const bool utf8 = eachCodePoint(item, [&](char32_t cp) {
            clean = clean && (cp == '\t' || (cp >= 0x20 && cp != 0x7F && cp != 0xFEFF));
        });
        if (!utf8 || !clean) std::abort();
        rest.remove_prefix(item.size());
    }
    if (!rest.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    checkQuote(s);
    if (size > 0) {
        checkQuoteFirstChar(s);
    }
    checkBackQuoteList(s);
    return 0;
}
