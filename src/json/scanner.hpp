#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/limits.hpp"

namespace orvex::json {

// What a JsonScanner reports, in document order. A handler returns false to stop the
// scan; it keeps its own reason.
class JsonEvents {
public:
    virtual bool null() = 0;
    virtual bool boolean(bool b) = 0;
    virtual bool integer(int64_t n) = 0;      // a whole number within int64, but -0
    virtual bool bigInteger(uint64_t n) = 0;  // a whole number above int64, within uint64
    virtual bool number(double d, std::string_view text) = 0;  // any other finite number
    virtual bool string(std::string_view s) = 0;
    virtual bool key(std::string_view name) = 0;
    virtual bool beginObject() = 0;
    virtual bool endObject() = 0;
    virtual bool beginArray() = 0;
    virtual bool endArray() = 0;

protected:
    ~JsonEvents() = default;
};

// Reads one JSON value (RFC 8259) from text handed over in pieces of any size as it
// arrives, so a large reply need never be held whole. A UTF-8 byte order mark before the
// value is skipped.
//
// Strings may not hold raw control characters, and always arrive as valid UTF-8. Numbers
// whose value no double can hold (1e999) are refused. Pieces of text are looked at once
// each: time is linear in the input, and memory is the nesting depth plus the longest
// string or number, both held to the limits given.
class JsonScanner {
public:
    // What the scan forgives. Lenient, for replies, where one bad string must not cost the
    // whole: bytes in strings that are not UTF-8 and \u escapes of unpaired surrogates are
    // read as U+FFFD, and whatever follows the value is ignored. Strict, for a text taken
    // only when it is exactly one JSON value: those make the text Invalid, and nothing but
    // white space may follow the value.
    enum class Strictness : uint8_t { Lenient, Strict };

    enum class Status {
        Ok,        // all is well so far
        Invalid,   // the text is not JSON: problem() tells where and why
        TooLarge,  // a string or number is longer, or the nesting deeper, than the limits
        Stopped,   // a handler returned false
    };

    explicit JsonScanner(JsonEvents& events, const JsonLimits& limits = {},
                         Strictness strictness = Strictness::Lenient)
        : events_(events), limits_(limits), strict_(strictness == Strictness::Strict) {}

    Status feed(std::string_view piece);

    // The end of the text: Invalid when the value is missing or incomplete.
    Status finish();

    // "invalid JSON at byte offset 12: invalid character ',' after object key", or
    // "unexpected end of JSON input", or "string at byte offset 12 is longer than 16 MiB".
    const std::string& problem() const { return problem_; }

    // Whether what went past a limit is a value (a string or number, not an object key):
    // its member can then be named.
    bool valueTooLarge() const {
        return status_ == Status::TooLarge &&
               (token_ == Token::Number || (token_ == Token::String && !stringIsKey_));
    }

private:
    enum class Expect : uint8_t {
        Value,
        FirstKeyOrEnd,  // after {
        Key,            // after a comma in an object
        Colon,
        CommaOrEndObject,
        FirstValueOrEnd,  // after [
        CommaOrEndArray,
        Done,
    };
    enum class Token : uint8_t { None, String, Number, Literal, ByteOrderMark };

    const char* step(const char* p, const char* end);
    const char* scanTokens(const char* p, const char* end);
    const char* startValue(const char* p, const char* end);
    bool valueDone();
    bool closeContainer(bool object);
    const char* scanString(const char* p, const char* end);
    const char* scanStringSlow(const char* p, const char* end);
    bool escape(unsigned char c, size_t at);
    bool endString(std::string_view s);
    bool unpaired(uint32_t unit, size_t at);
    const char* wholeNumber(const char* p, const char* end);
    const char* scanNumber(const char* p, const char* end);
    bool endNumber();
    const char* scanLiteral(const char* p, const char* end);
    bool endLiteral();
    bool fits();
    Status tooLarge(size_t at, std::string_view kind, std::string_view what);
    Status invalid(size_t at, std::string_view problem);
    Status invalidChar(size_t at, unsigned char c, std::string_view context);
    size_t offsetOf(const char* p) const { return base_ + static_cast<size_t>(p - piece_); }

    JsonEvents& events_;
    JsonLimits limits_;
    bool strict_;
    Status status_ = Status::Ok;
    std::string problem_;
    Expect expect_ = Expect::Value;
    Token token_ = Token::None;
    std::vector<bool> stack_;  // per open container: true for an object
    bool inObject_ = false;    // the innermost one's, read after every value
    bool started_ = false;     // a byte other than the mark has been seen
    const char* piece_ = nullptr;
    size_t base_ = 0;  // offset of piece_ in the whole text

    // The token in progress, when a piece ended inside it.
    size_t tokenStart_ = 0;
    bool stringIsKey_ = false;
    std::string text_;    // a string's decoded bytes, or a number's or literal's text
    uint8_t escape_ = 0;  // EscapeState, see scanner.cpp
    uint8_t hexLeft_ = 0;
    uint32_t unit_ = 0;                         // the \u escape being read
    uint32_t high_ = 0;                         // a high surrogate waiting for its low half
    uint8_t utf8Left_ = 0;                      // continuation bytes still due
    uint8_t utf8Have_ = 0;                      // bytes of that sequence already in text_
    uint8_t utf8Low_ = 0x80, utf8High_ = 0xBF;  // the range of the next one
    uint8_t number_ = 0;                        // NumberState
    std::string_view literal_;                  // "true", "false", "null", or the byte order mark
    size_t literalAt_ = 0;                      // how much of it has been matched
};

}  // namespace orvex::json
