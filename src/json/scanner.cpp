#include "json/scanner.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "text/quote.hpp"
#include "text/utf8.hpp"
#include "text/word_scan.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex::json {

namespace {

enum EscapeState : uint8_t {
    NoEscape,
    Backslash,      // after "\"
    Hex,            // inside the four digits of "\u"
    PairBackslash,  // after a high surrogate: its low half must follow as "\u"
    PairU,
};

enum NumberState : uint8_t { Minus, Zero, Int, Dot, Frac, Exp, ExpSign, ExpDigits };

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bytes a string takes as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[c] = c != '"' && c != '\\';
    }
    return plain;
}();

// The end of the run of plain bytes that starts at p: strings are most of a reply, and
// most are short, so the call would cost a good part of the search.
[[gnu::always_inline]] inline const char* plainRun(const char* p, const char* end) {
    namespace ws = text::word_scan;
#if defined(__SSE2__)
    // Sixteen bytes a step where the processor has the instructions for it: as signed
    // bytes, those from 0x80 up are below 0x20 too, so one comparison finds both kinds.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                         _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(stop); mask != 0) {
            return p + std::countr_zero(static_cast<unsigned>(mask));
        }
    }
#endif
    if constexpr (ws::kUsable) {
        for (; end - p >= 8; p += 8) {
            const uint64_t w = ws::load(p);
            const uint64_t stop =
                ws::below(w, 0x20) | ws::equal(w, '"') | ws::equal(w, '\\') | ws::high(w);
            if (stop != 0) {
                return p + ws::lowest(stop);
            }
        }
    }
    while (p < end && kPlain[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A byte as an error message shows it: quoted as a character when it is ASCII, and as
// '\xNN' otherwise, since a byte from 0x80 up is no character on its own.
std::string describe(unsigned char c) {
    const char byte = static_cast<char>(c);
    return text::quoteFirstChar(std::string_view(&byte, 1));
}

}  // namespace

JsonScanner::Status JsonScanner::feed(std::string_view piece) {
    piece_ = piece.data();
    const char* p = piece.data();
    const char* end = p + piece.size();
    while (p < end && status_ == Status::Ok) {
        p = step(p, end);
    }
    base_ += piece.size();
    return status_;
}

JsonScanner::Status JsonScanner::finish() {
    if (status_ != Status::Ok) {
        return status_;
    }
    // A number is the one token only its end of input can complete.
    if (token_ == Token::Number &&
        (number_ == Zero || number_ == Int || number_ == Frac || number_ == ExpDigits)) {
        token_ = Token::None;
        if (!endNumber()) {
            return status_;
        }
    }
    if (token_ != Token::None || expect_ != Expect::Done) {
        problem_ = "unexpected end of JSON input";
        status_ = Status::Invalid;
    }
    return status_;
}

const char* JsonScanner::step(const char* p, const char* end) {
    switch (token_) {
        case Token::String:
            return scanStringSlow(p, end);
        case Token::Number:
            return scanNumber(p, end);
        case Token::Literal:
        case Token::ByteOrderMark:
            return scanLiteral(p, end);
        case Token::None:
            break;
    }
    if (expect_ == Expect::Done && !strict_) {
        return end;  // whatever follows the value is not looked at
    }
    if (!started_) {
        started_ = true;
        if (static_cast<unsigned char>(*p) == 0xEF) {
            token_ = Token::ByteOrderMark;
            literal_ = kByteOrderMark;
            literalAt_ = 1;
            return p + 1;
        }
    }
    return scanTokens(p, end);
}

// Token after token, for as long as each one ends inside the piece: a colon or a comma is
// no token of its own, and what follows it is read in the same go.
const char* JsonScanner::scanTokens(const char* p, const char* end) {
    for (;;) {
        while (p < end && static_cast<unsigned char>(*p) <= ' ' &&
               (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
            ++p;
        }
        if (p == end) {
            return p;
        }
        const auto c = static_cast<unsigned char>(*p);
        switch (expect_) {
            case Expect::FirstValueOrEnd:
                if (c == ']') {
                    if (!closeContainer(false)) {
                        return p + 1;
                    }
                    ++p;
                    break;
                }
                [[fallthrough]];
            case Expect::Value:
                p = startValue(p, end);
                break;
            case Expect::FirstKeyOrEnd:
                if (c == '}') {
                    if (!closeContainer(true)) {
                        return p + 1;
                    }
                    ++p;
                    break;
                }
                [[fallthrough]];
            case Expect::Key:
                if (c != '"') {
                    invalidChar(offsetOf(p), c, "looking for beginning of object key string");
                    return p;
                }
                stringIsKey_ = true;
                tokenStart_ = offsetOf(p);
                p = scanString(p + 1, end);
                // Most often the colon and the value follow with no space between: they
                // are read here, without a round of the loop for each.
                if (expect_ == Expect::Colon && p < end && *p == ':') {
                    expect_ = Expect::Value;
                    ++p;
                    if (p != end && static_cast<unsigned char>(*p) > ' ') {
                        p = startValue(p, end);
                    }
                }
                break;
            case Expect::Colon:
                if (c != ':') {
                    invalidChar(offsetOf(p), c, "after object key");
                    return p;
                }
                expect_ = Expect::Value;
                ++p;
                continue;
            case Expect::CommaOrEndObject:
            case Expect::CommaOrEndArray: {
                const bool object = expect_ == Expect::CommaOrEndObject;
                if (c == ',') {
                    expect_ = object ? Expect::Key : Expect::Value;
                    ++p;
                    continue;
                }
                if (c == (object ? '}' : ']')) {
                    if (!closeContainer(object)) {
                        return p + 1;
                    }
                    ++p;
                    break;
                }
                invalidChar(offsetOf(p), c,
                            object ? "after object key:value pair" : "after array element");
                return p;
            }
            case Expect::Done:
                if (!strict_) {
                    return end;  // whatever follows the value is not looked at
                }
                invalidChar(offsetOf(p), c, "after top-level value");
                return p;
        }
        if (token_ != Token::None || status_ != Status::Ok) {
            return p;  // the piece ended inside a token, or the scan is over
        }
    }
}

const char* JsonScanner::startValue(const char* p, const char* end) {
    const auto c = static_cast<unsigned char>(*p);
    tokenStart_ = offsetOf(p);
    switch (c) {
        case '{':
        case '[': {
            const bool object = c == '{';
            if (stack_.size() >= limits_.depth) {
                tooLarge(tokenStart_, "value",
                         "nests deeper than " + std::to_string(limits_.depth) + " levels");
                return p;
            }
            if (!(object ? events_.beginObject() : events_.beginArray())) {
                status_ = Status::Stopped;
                return p;
            }
            stack_.push_back(object);
            inObject_ = object;
            expect_ = object ? Expect::FirstKeyOrEnd : Expect::FirstValueOrEnd;
            return p + 1;
        }
        case '"':
            stringIsKey_ = false;
            return scanString(p + 1, end);
        case 't':
            literal_ = "true";
            break;
        case 'f':
            literal_ = "false";
            break;
        case 'n':
            literal_ = "null";
            break;
        default:
            if (c == '-' || isDigit(c)) {
                if (const char* q = wholeNumber(p, end); q != nullptr) {
                    return q;
                }
                token_ = Token::Number;
                number_ = c == '-' ? Minus : c == '0' ? Zero : Int;
                text_.assign(1, static_cast<char>(c));
                if (!fits()) {
                    return p;
                }
                return scanNumber(p + 1, end);
            }
            invalidChar(offsetOf(p), c, "looking for beginning of value");
            return p;
    }
    token_ = Token::Literal;
    literalAt_ = 1;
    return scanLiteral(p + 1, end);
}

bool JsonScanner::valueDone() {
    if (stack_.empty()) {
        expect_ = Expect::Done;
    } else {
        expect_ = inObject_ ? Expect::CommaOrEndObject : Expect::CommaOrEndArray;
    }
    return true;
}

bool JsonScanner::closeContainer(bool object) {
    stack_.pop_back();
    inObject_ = !stack_.empty() && stack_.back();
    if (!(object ? events_.endObject() : events_.endArray())) {
        status_ = Status::Stopped;
        return false;
    }
    return valueDone();
}

// Most strings hold plain ASCII and lie inside one piece: they go to the handler straight
// from the input. Anything else is copied as it is decoded.
const char* JsonScanner::scanString(const char* p, const char* end) {
    const char* q = plainRun(p, end);
    if (q < end && *q == '"' && static_cast<size_t>(q - p) <= limits_.string) {
        return endString(std::string_view(p, static_cast<size_t>(q - p))) ? q + 1 : q;
    }
    token_ = Token::String;
    text_.assign(p, std::min(q, p + limits_.string + 1));
    if (!fits()) {
        return q;
    }
    escape_ = NoEscape;
    high_ = 0;
    utf8Left_ = 0;
    return scanStringSlow(q, end);
}

// One bad string must not cost the whole reply: bytes that are not UTF-8 become U+FFFD,
// one for each maximal subpart (the longest start of a valid sequence, or else a single
// byte), as the Unicode standard and WHATWG's decoder do, and so does a \u escape of a
// surrogate without its other half.
const char* JsonScanner::scanStringSlow(const char* p, const char* end) {
    while (p < end) {
        auto c = static_cast<unsigned char>(*p);
        if (utf8Left_ > 0) {
            if (c < utf8Low_ || c > utf8High_) {
                if (strict_) {
                    invalid(offsetOf(p) - utf8Have_, "invalid UTF-8 in string literal");
                    return p;
                }
                // The sequence ends short: it is replaced, and this byte is looked at afresh.
                text_.resize(text_.size() - utf8Have_);
                text_ += text::kReplacementUTF8;
                utf8Left_ = 0;
                continue;
            }
            text_ += static_cast<char>(c);
            --utf8Left_;
            ++utf8Have_;
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            ++p;
            continue;
        }
        if (escape_ == PairBackslash || escape_ == PairU) {
            if (c != (escape_ == PairBackslash ? '\\' : 'u')) {
                if (strict_) {
                    unpaired(high_, offsetOf(p) - (escape_ == PairBackslash ? 6 : 7));
                    return p;
                }
                // No low half follows the high one: it stands alone, and c is looked at
                // afresh (after a backslash, as the escape it starts).
                text_ += text::kReplacementUTF8;
                high_ = 0;
                escape_ = escape_ == PairU ? Backslash : NoEscape;
                continue;
            }
            if (escape_ == PairBackslash) {
                escape_ = PairU;
            } else {
                escape_ = Hex;
                hexLeft_ = 4;
                unit_ = 0;
            }
            ++p;
            continue;
        }
        if (escape_ != NoEscape) {
            if (!escape(c, offsetOf(p))) {
                return p;
            }
            ++p;
            continue;
        }
        const char* q = plainRun(p, end);
        // Past the limit nothing more is copied: one byte over it is enough to tell.
        const size_t room = text_.size() <= limits_.string ? limits_.string + 1 - text_.size() : 0;
        text_.append(p, std::min(static_cast<size_t>(q - p), room));
        if (!fits()) {
            return q;
        }
        p = q;
        if (p == end) {
            break;
        }
        c = static_cast<unsigned char>(*p);
        if (c == '"') {
            token_ = Token::None;
            endString(text_);
            return p + 1;
        }
        if (c == '\\') {
            escape_ = Backslash;
            ++p;
            continue;
        }
        if (c < 0x20) {
            invalidChar(offsetOf(p), c, "in string literal");
            return p;
        }
        // The lead byte of a sequence (c is 0x80 or above here), and the range its second
        // byte must be in.
        const text::UTF8Start start = text::utf8Start(c);
        if (start.length == 0) {
            if (strict_) {
                invalid(offsetOf(p), "invalid UTF-8 in string literal");
                return p;
            }
            text_ += text::kReplacementUTF8;  // a byte no sequence starts with
            ++p;
            continue;
        }
        utf8Left_ = start.length - 1;
        utf8Low_ = start.low;
        utf8High_ = start.high;
        utf8Have_ = 1;
        text_ += static_cast<char>(c);
        ++p;
    }
    return p;
}

bool JsonScanner::escape(unsigned char c, size_t at) {
    switch (escape_) {
        case Backslash: {
            static constexpr std::string_view kFrom = "\"\\/bfnrt";
            static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
            if (c == 'u') {
                escape_ = Hex;
                hexLeft_ = 4;
                unit_ = 0;
                return true;
            }
            const size_t i = kFrom.find(static_cast<char>(c));
            if (i == std::string_view::npos) {
                invalidChar(at, c, "in string escape code");
                return false;
            }
            text_ += kTo[i];
            escape_ = NoEscape;
            return true;
        }
        case Hex: {
            const int v = text::hexDigitValue(static_cast<char>(c));
            if (v < 0) {
                invalidChar(at, c, "in \\u hexadecimal character escape");
                return false;
            }
            unit_ = unit_ * 16 + static_cast<uint32_t>(v);
            if (--hexLeft_ > 0) {
                return true;
            }
            escape_ = NoEscape;
            const bool low = text::isLowSurrogate(unit_);
            if (high_ != 0) {
                if (low) {
                    text::appendUTF8(text_, text::joinSurrogates(high_, unit_));
                    high_ = 0;
                    return true;
                }
                if (strict_) {
                    return unpaired(high_, at - 11);
                }
                text_ += text::kReplacementUTF8;  // the high half before stands alone
                high_ = 0;
            }
            if (text::isHighSurrogate(unit_)) {
                high_ = unit_;
                escape_ = PairBackslash;
            } else if (low) {
                if (strict_) {
                    return unpaired(unit_, at - 5);
                }
                text_ += text::kReplacementUTF8;
            } else {
                text::appendUTF8(text_, unit_);
            }
            return true;
        }
        default:
            return true;
    }
}

// "unpaired surrogate \ud800 in string literal", at the escape that holds it: a strict
// scan takes no broken text for a message.
bool JsonScanner::unpaired(uint32_t unit, size_t at) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        escape += kHex[(unit >> shift) & 0xF];
    }
    invalid(at, "unpaired surrogate " + escape + " in string literal");
    return false;
}

bool JsonScanner::endString(std::string_view s) {
    if (!(stringIsKey_ ? events_.key(s) : events_.string(s))) {
        status_ = Status::Stopped;
        return false;
    }
    if (stringIsKey_) {
        expect_ = Expect::Colon;
        return true;
    }
    return valueDone();
}

const char* JsonScanner::scanNumber(const char* p, const char* end) {
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const bool digit = isDigit(c);
        const bool exponent = c == 'e' || c == 'E';
        int next = -1;  // -1: the number ends before c; -2: c cannot follow
        switch (number_) {
            case Minus:
                next = !digit ? -2 : c == '0' ? Zero : Int;
                break;
            case Zero:
                next = c == '.' ? Dot : exponent ? Exp : -1;
                break;
            case Int:
                next = digit ? Int : c == '.' ? Dot : exponent ? Exp : -1;
                break;
            case Dot:
                next = digit ? Frac : -2;
                break;
            case Frac:
                next = digit ? Frac : exponent ? Exp : -1;
                break;
            case Exp:
                next = (c == '+' || c == '-') ? ExpSign : digit ? ExpDigits : -2;
                break;
            case ExpSign:
                next = digit ? ExpDigits : -2;
                break;
            case ExpDigits:
                next = digit ? ExpDigits : -1;
                break;
            default:
                break;
        }
        if (next == -2) {
            invalidChar(offsetOf(p), c, "in numeric literal");
            return p;
        }
        if (next == -1) {
            token_ = Token::None;
            endNumber();
            return p;
        }
        number_ = static_cast<uint8_t>(next);
        text_ += static_cast<char>(c);
        if (!fits()) {
            return p;
        }
    }
    return p;
}

// Most numbers in a reply are small whole ones that end inside the piece: they are read
// straight from the input. Anything else (a sign, a fraction, an exponent, a leading zero
// before a digit, eighteen digits or more, the end of the piece) is left to scanNumber,
// and nullptr says so.
const char* JsonScanner::wholeNumber(const char* p, const char* end) {
    constexpr size_t kDigits = 17;  // far below what int64 holds
    const char* q = p;
    int64_t n = 0;
    while (q < end && isDigit(static_cast<unsigned char>(*q)) &&
           static_cast<size_t>(q - p) < kDigits) {
        n = n * 10 + (*q - '0');
        ++q;
    }
    const size_t length = static_cast<size_t>(q - p);
    if (length == 0 || q == end || isDigit(static_cast<unsigned char>(*q)) || *q == '.' ||
        *q == 'e' || *q == 'E' || (*p == '0' && length > 1) || length > limits_.string) {
        return nullptr;
    }
    if (!events_.integer(n)) {
        status_ = Status::Stopped;
        return q;
    }
    valueDone();
    return q;
}

// Whole numbers keep their exact value where 64 bits hold it; everything else is read as
// the nearest double. -0 is no integer: its sign would be lost, and a double keeps it.
bool JsonScanner::endNumber() {
    const char* first = text_.data();
    const char* last = first + text_.size();
    bool delivered = false;
    bool ok = true;
    if ((number_ == Zero && text_ != "-0") || number_ == Int) {
        if (text_[0] == '-') {
            int64_t n = 0;
            if (std::from_chars(first, last, n).ec == std::errc()) {
                ok = events_.integer(n);
                delivered = true;
            }
        } else {
            uint64_t n = 0;
            if (std::from_chars(first, last, n).ec == std::errc()) {
                ok = n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                         ? events_.integer(static_cast<int64_t>(n))
                         : events_.bigInteger(n);
                delivered = true;
            }
        }
    }
    if (!delivered) {
        // The grammar has been checked, so strtod reads exactly this text.
        const double d = std::strtod(text_.c_str(), nullptr);
        if (!std::isfinite(d)) {
            invalid(tokenStart_, "number " + text_ + " is out of range");
            return false;
        }
        ok = events_.number(d, text_);
    }
    if (!ok) {
        status_ = Status::Stopped;
        return false;
    }
    return valueDone();
}

const char* JsonScanner::scanLiteral(const char* p, const char* end) {
    for (; p < end && literalAt_ < literal_.size(); ++p, ++literalAt_) {
        if (*p != literal_[literalAt_]) {
            if (token_ == Token::ByteOrderMark) {
                invalid(offsetOf(p), "invalid byte order mark");
            } else {
                invalidChar(offsetOf(p), static_cast<unsigned char>(*p),
                            "in literal " + std::string(literal_) + " (expecting " +
                                describe(static_cast<unsigned char>(literal_[literalAt_])) + ")");
            }
            return p;
        }
    }
    if (literalAt_ == literal_.size()) {
        endLiteral();
    }
    return p;
}

bool JsonScanner::endLiteral() {
    const Token token = token_;
    token_ = Token::None;
    if (token == Token::ByteOrderMark) {
        return true;
    }
    const bool ok = literal_ == "null" ? events_.null() : events_.boolean(literal_ == "true");
    if (!ok) {
        status_ = Status::Stopped;
        return false;
    }
    return valueDone();
}

// Whether the string or number being read is still within its limit; past it the scan
// ends there.
bool JsonScanner::fits() {
    if (text_.size() <= limits_.string) {
        return true;
    }
    const std::string_view kind = token_ == Token::Number ? "number"
                                  : stringIsKey_          ? "object key"
                                                          : "string";
    tooLarge(tokenStart_, kind, "is longer than " + sizeText(limits_.string));
    return false;
}

// "string at byte offset 12 is longer than 16 MiB".
JsonScanner::Status JsonScanner::tooLarge(size_t at, std::string_view kind, std::string_view what) {
    problem_ =
        std::string(kind) + " at byte offset " + std::to_string(at) + " " + std::string(what);
    status_ = Status::TooLarge;
    return status_;
}

JsonScanner::Status JsonScanner::invalid(size_t at, std::string_view problem) {
    problem_ = "invalid JSON at byte offset " + std::to_string(at) + ": " + std::string(problem);
    status_ = Status::Invalid;
    return status_;
}

JsonScanner::Status JsonScanner::invalidChar(size_t at, unsigned char c, std::string_view context) {
    return invalid(at, "invalid character " + describe(c) + " " + std::string(context));
}

}  // namespace orvex::json
