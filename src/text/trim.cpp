#include "text/trim.hpp"

#include "text/utf8.hpp"

namespace orvex::text {

namespace {

bool isSpace(char32_t cp) {
    switch (cp) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

// Length of the white-space code point that starts at s[i], or 0.
size_t spaceAt(std::string_view s, size_t i) {
    char32_t cp = 0;
    const size_t len = decodeUTF8(s, i, cp);
    return len != 0 && isSpace(cp) ? len : 0;
}

// Length of the white-space code point that ends just before s[end], or 0. A code
// point is at most four bytes long, so only those starts need trying.
size_t spaceBefore(std::string_view s, size_t end) {
    for (size_t len = 1; len <= 4 && len <= end; ++len) {
        if (spaceAt(s, end - len) == len) {
            return len;
        }
    }
    return 0;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        const size_t len = spaceAt(s, begin);
        if (len == 0) {
            break;
        }
        begin += len;
    }
    size_t end = s.size();
    while (end > begin) {
        const size_t len = spaceBefore(s, end);
        if (len == 0) {
            break;
        }
        end -= len;
    }
    return s.substr(begin, end - begin);
}

bool isBlank(std::string_view s) { return trimSpace(s).empty(); }

}  // namespace orvex::text
