#include "text/unescape.hpp"

#include <algorithm>
#include <cstring>

#include "text/utf8.hpp"

namespace orvex::text {

namespace {

// The value of `digits` hex digits at text[i], or -1.
long hexAt(std::string_view text, size_t i, size_t digits) {
    if (i + digits > text.size()) {
        return -1;
    }
    long v = 0;
    for (size_t k = 0; k < digits; ++k) {
        const int d = hexDigitValue(text[i + k]);
        if (d < 0) {
            return -1;
        }
        v = v * 16 + d;
    }
    return v;
}

// A character an escape may stand for: NUL aside, any that UTF-8 can hold.
bool isCodePoint(long cp) {
    return cp > 0 && cp <= 0x10ffff && !isSurrogate(static_cast<uint32_t>(cp));
}

// An escape that begins at text[i], undone into `out`; returns its length, 0 for none.
size_t backslashEscape(std::string_view text, size_t i, std::string& out) {
    if (i + 1 >= text.size()) {
        return 0;
    }
    switch (text[i + 1]) {
        case '"':
        case '\\':
        case '/':
            out += text[i + 1];
            return 2;
        case 'b':
            out += '\b';
            return 2;
        case 'f':
            out += '\f';
            return 2;
        case 'n':
            out += '\n';
            return 2;
        case 'r':
            out += '\r';
            return 2;
        case 't':
            out += '\t';
            return 2;
        case 'x': {
            const long byte = hexAt(text, i + 2, 2);
            if (byte < 0) {
                return 0;
            }
            out += static_cast<char>(byte);
            return 4;
        }
        case 'u': {
            const long unit = hexAt(text, i + 2, 4);
            if (unit >= 0 && isHighSurrogate(static_cast<uint32_t>(unit)) && i + 7 < text.size() &&
                text[i + 6] == '\\' && text[i + 7] == 'u') {
                const long low = hexAt(text, i + 8, 4);
                if (low >= 0 && isLowSurrogate(static_cast<uint32_t>(low))) {
                    appendUTF8(out, joinSurrogates(static_cast<uint32_t>(unit),
                                                   static_cast<uint32_t>(low)));
                    return 12;
                }
            }
            if (!isCodePoint(unit)) {
                return 0;
            }
            appendUTF8(out, static_cast<char32_t>(unit));
            return 6;
        }
        default:
            return 0;
    }
}

struct Entity {
    std::string_view name;
    char value;
};

constexpr Entity kEntities[] = {
    {"amp;", '&'}, {"lt;", '<'},   {"gt;", '>'},     {"quot;", '"'},     {"apos;", '\''},
    {"sol;", '/'}, {"plus;", '+'}, {"equals;", '='}, {"NewLine;", '\n'}, {"Tab;", '\t'},
};

// An HTML character reference that begins at text[i] (&amp; &#47; &#x2F;), undone into
// `out`; returns its length, 0 for none.
size_t entityEscape(std::string_view text, size_t i, std::string& out) {
    const std::string_view rest = text.substr(i + 1);
    if (!rest.starts_with('#')) {
        for (const Entity& e : kEntities) {
            if (rest.starts_with(e.name)) {
                out += e.value;
                return 1 + e.name.size();
            }
        }
        return 0;
    }
    const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
    const size_t first = hex ? 2 : 1;
    const size_t most = hex ? 6 : 7;
    long cp = 0;
    size_t k = first;
    for (; k < rest.size() && k - first < most; ++k) {
        const int d =
            hex ? hexDigitValue(rest[k]) : (rest[k] >= '0' && rest[k] <= '9' ? rest[k] - '0' : -1);
        if (d < 0) {
            break;
        }
        cp = cp * (hex ? 16 : 10) + d;
    }
    if (k == first || k >= rest.size() || rest[k] != ';' || !isCodePoint(cp)) {
        return 0;
    }
    appendUTF8(out, static_cast<char32_t>(cp));
    return 1 + k + 1;
}

// Where the next backslash and the next ampersand stand: each is looked for again only
// once the walk has passed it, so the text is read twice at most, at memchr's pace.
class EscapeStarts {
public:
    explicit EscapeStarts(std::string_view text) : text_(text) {}

    // The first at or after `from`, or text.size().
    size_t next(size_t from) {
        return std::min(find(backslash_, '\\', from), find(ampersand_, '&', from));
    }

private:
    size_t find(size_t& cached, char c, size_t from) {
        if (cached < from || cached == kUnknown) {
            const void* hit = from < text_.size()
                                  ? std::memchr(text_.data() + from, c, text_.size() - from)
                                  : nullptr;
            cached = hit == nullptr
                         ? text_.size()
                         : static_cast<size_t>(static_cast<const char*>(hit) - text_.data());
        }
        return cached;
    }

    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    std::string_view text_;
    size_t backslash_ = kUnknown;
    size_t ampersand_ = kUnknown;
};

}  // namespace

bool undoEscapes(std::string_view text, std::string& out, std::vector<UndoneEscape>& undone) {
    undone.clear();
    EscapeStarts starts(text);
    size_t i = starts.next(0);
    if (i == text.size()) {
        return false;
    }
    out.clear();
    out.reserve(text.size());
    size_t kept = 0;  // start of the text not yet copied
    while (i < text.size()) {
        const size_t at = out.size() + (i - kept);
        out.append(text.data() + kept, i - kept);
        const size_t length =
            text[i] == '\\' ? backslashEscape(text, i, out) : entityEscape(text, i, out);
        if (length == 0) {
            // No escape: the character is copied with the text after it.
            kept = i;
            i = starts.next(i + 1);
            continue;
        }
        undone.push_back({i, length, at, out.size() - at});
        kept = i + length;
        i = starts.next(kept);
    }
    out.append(text, kept);
    return !undone.empty();
}

size_t positionBeforeUndoing(const std::vector<UndoneEscape>& undone, size_t at, bool end) {
    const size_t probe = end ? at - 1 : at;
    auto it = std::upper_bound(undone.begin(), undone.end(), probe,
                               [](size_t p, const UndoneEscape& e) { return p < e.out; });
    if (it == undone.begin()) {
        return at;
    }
    const UndoneEscape& e = *(it - 1);
    if (probe < e.out + e.outLength) {
        return end ? e.in + e.inLength : e.in;
    }
    return at + (e.in + e.inLength) - (e.out + e.outLength);
}

}  // namespace orvex::text
