#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/scanner.hpp"

namespace orvex::json {
namespace {

// Writes the events down as text: {k:id s:u1 }, with i/u/d for the three kinds of number.
class Recorder final : public JsonEvents {
public:
    std::string log;
    std::string stopAt;  // stops at the first event whose text starts with this

    bool null() override { return add("null"); }
    bool boolean(bool b) override { return add(b ? "true" : "false"); }
    bool integer(int64_t n) override { return add("i:" + std::to_string(n)); }
    bool bigInteger(uint64_t n) override { return add("u:" + std::to_string(n)); }
    bool number(double d, std::string_view text) override {
        return add("d:" + std::string(text) + "=" + std::to_string(d));
    }
    bool string(std::string_view s) override { return add("s:" + std::string(s)); }
    bool key(std::string_view name) override { return add("k:" + std::string(name)); }
    bool beginObject() override { return add("{"); }
    bool endObject() override { return add("}"); }
    bool beginArray() override { return add("["); }
    bool endArray() override { return add("]"); }

private:
    bool add(const std::string& event) {
        log += event + " ";
        return stopAt.empty() || !event.starts_with(stopAt);
    }
};

struct Outcome {
    std::string log;
    JsonScanner::Status status;
    std::string problem;
};

// Scans `text` fed in pieces that end at the given sizes, the rest at once.
Outcome scan(std::string_view text, size_t piece = 0, const JsonLimits& limits = {}) {
    Recorder r;
    JsonScanner scanner(r, limits);
    JsonScanner::Status status = JsonScanner::Status::Ok;
    if (piece == 0) {
        status = scanner.feed(text);
    } else {
        for (size_t at = 0; at < text.size() && status == JsonScanner::Status::Ok; at += piece) {
            status = scanner.feed(text.substr(at, piece));
        }
    }
    if (status == JsonScanner::Status::Ok) {
        status = scanner.finish();
    }
    return {r.log, status, scanner.problem()};
}

// Every case is scanned whole, a byte at a time, and cut in two at every position: a
// piece may end anywhere, inside a string, an escape, a UTF-8 sequence or a number.
void expectSameInPieces(std::string_view text) {
    const Outcome whole = scan(text);
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
        const Outcome pieces = scan(text, piece);
        EXPECT_EQ(pieces.log, whole.log) << text << " in pieces of " << piece;
        EXPECT_EQ(pieces.problem, whole.problem) << text << " in pieces of " << piece;
    }
    for (size_t cut = 1; cut < text.size(); ++cut) {
        Recorder r;
        JsonScanner scanner(r);
        if (scanner.feed(text.substr(0, cut)) == JsonScanner::Status::Ok &&
            scanner.feed(text.substr(cut)) == JsonScanner::Status::Ok) {
            scanner.finish();
        }
        EXPECT_EQ(r.log, whole.log) << text << " cut at " << cut;
        EXPECT_EQ(scanner.problem(), whole.problem) << text << " cut at " << cut;
    }
}

TEST(JsonScanner, ValidDocumentsGiveTheirEvents) {
    struct Case {
        std::string text;
        std::string log;
    };
    const Case cases[] = {
        {R"({"id":"u1","n":[1,-2,true,false,null],"o":{}})",
         "{ k:id s:u1 k:n [ i:1 i:-2 true false null ] k:o { } } "},
        {" \t\r\n[ ] ", "[ ] "},
        {R"("a\"\\\/\b\f\n\r\t")", "s:a\"\\/\b\f\n\r\t "},
        {R"("\u00e9\u20AC\ud83d\ude00\u0000x")",
         std::string("s:\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") + '\0' + "x "},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F\"",
         "s:caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F "},
        {"\xEF\xBB\xBF {\"a\":1}", "{ k:a i:1 } "},
        // Whatever follows the value is not looked at.
        {R"({"a":1} trailing ]]] "unclosed)", "{ k:a i:1 } "},
        {"truex", "true "},
        {"01", "i:0 "},
    };
    for (const Case& c : cases) {
        const Outcome o = scan(c.text);
        EXPECT_EQ(o.status, JsonScanner::Status::Ok) << c.text << ": " << o.problem;
        EXPECT_EQ(o.log, c.log) << c.text;
        expectSameInPieces(c.text);
    }
}

// A string is never refused for its encoding: each maximal subpart of bytes that are not
// UTF-8, and each escaped surrogate without its other half, reads as one U+FFFD.
TEST(JsonScanner, BadStringsReadAsReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"\"\xFF\"", R},
        {"\"\xC3(\"", R + "("},
        {"\"\xC0\x80\"", R + R},                  // an overlong form: no sequence starts with C0
        {"\"\xE0\x80\x80\"", R + R + R},          // overlong: E0 takes A0..BF next
        {"\"\xED\xA0\x80\"", R + R + R},          // a surrogate written out
        {"\"\xF4\x90\x80\x80\"", R + R + R + R},  // above U+10FFFF
        {"\"\xE2\x82\"", R},                      // a sequence cut short by the quote
        {"\"\xF0\x9F\x98x\"", R + "x"},
        {"\"\xF0\x9F\x98\\n\"", R + "\n"},
        // The example the Unicode standard gives for maximal subparts.
        {"\"a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d\"",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        {"\"\\udc00\"", R},
        {"\"\\ud800\"", R},
        {"\"\\ud800x\"", R + "x"},
        {"\"\\ud800\\u0041\"", R + "A"},
        {"\"\\ud800\\n\"", R + "\n"},
        {"\"\\udc00\\ud800\"", R + R},
        {"\"\\ud800\\ud800\\udc00\"", R + "\xF0\x90\x80\x80"},
        {"\"\\ud800\xC3\xA9\"", R + "\xC3\xA9"},
    };
    for (const auto& [text, decoded] : cases) {
        const Outcome o = scan(text);
        EXPECT_EQ(o.status, JsonScanner::Status::Ok) << text << ": " << o.problem;
        EXPECT_EQ(o.log, "s:" + decoded + " ") << text;
        expectSameInPieces(text);
    }
    // Keys too, and the document goes on after them.
    EXPECT_EQ(scan("{\"k\xFF\":\"\\udfff\",\"n\":1}").log, "{ k:k" + R + " s:" + R + " k:n i:1 } ");
}

TEST(JsonScanner, NumbersKeepTheirExactValueWhereSixtyFourBitsHoldIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "i:0 "},
        {"-0", "d:-0=-0.000000 "},  // no integer keeps the sign
        {"9223372036854775807", "i:9223372036854775807 "},
        {"-9223372036854775808", "i:-9223372036854775808 "},
        {"9223372036854775808", "u:9223372036854775808 "},
        {"18446744073709551615", "u:18446744073709551615 "},
        {"18446744073709551616", "d:18446744073709551616=18446744073709551616.000000 "},
        {"-9223372036854775809", "d:-9223372036854775809=-9223372036854775808.000000 "},
        {"1.5", "d:1.5=1.500000 "},
        {"-2.5E+2", "d:-2.5E+2=-250.000000 "},
        {"1e-999", "d:1e-999=0.000000 "},
        {"[1.0,2e1]", "[ d:1.0=1.000000 d:2e1=20.000000 ] "},
    };
    for (const auto& [text, log] : cases) {
        const Outcome o = scan(text);
        EXPECT_EQ(o.status, JsonScanner::Status::Ok) << text << ": " << o.problem;
        EXPECT_EQ(o.log, log) << text;
        expectSameInPieces(text);
    }
}

TEST(JsonScanner, InvalidTextNamesTheOffsetAndTheProblem) {
    const std::pair<std::string, std::string> cases[] = {
        {"{x}",
         "invalid JSON at byte offset 1: invalid character 'x' looking for beginning of object key string"},
        {R"({"a" 1})", "invalid JSON at byte offset 5: invalid character '1' after object key"},
        {R"({"a":1 "b":2})",
         "invalid JSON at byte offset 7: invalid character '\"' after object key:value pair"},
        {"[1,,2]",
         "invalid JSON at byte offset 3: invalid character ',' looking for beginning of value"},
        {"[1 2]", "invalid JSON at byte offset 3: invalid character '2' after array element"},
        {"[1}", "invalid JSON at byte offset 2: invalid character '}' after array element"},
        {"{\"a\":1,}",
         "invalid JSON at byte offset 7: invalid character '}' looking for beginning of object key string"},
        {"<html>",
         "invalid JSON at byte offset 0: invalid character '<' looking for beginning of value"},
        {"\"a\nb\"", "invalid JSON at byte offset 2: invalid character '\\n' in string literal"},
        {"\"\\x\"", "invalid JSON at byte offset 2: invalid character 'x' in string escape code"},
        {"\"\\u12g4\"",
         "invalid JSON at byte offset 5: invalid character 'g' in \\u hexadecimal character escape"},
        // What follows a lone surrogate is still read as it stands.
        {"\"\\ud800\\x\"",
         "invalid JSON at byte offset 8: invalid character 'x' in string escape code"},
        {"\"\xFF\x01\"",
         "invalid JSON at byte offset 2: invalid character '\\x01' in string literal"},
        {"-x", "invalid JSON at byte offset 1: invalid character 'x' in numeric literal"},
        {"1.e5", "invalid JSON at byte offset 2: invalid character 'e' in numeric literal"},
        {"1e+", "unexpected end of JSON input"},
        {"[1e999]", "invalid JSON at byte offset 1: number 1e999 is out of range"},
        {"nul!",
         "invalid JSON at byte offset 3: invalid character '!' in literal null (expecting 'l')"},
        {"\xEF\xBB{}", "invalid JSON at byte offset 2: invalid byte order mark"},
        {" \xEF\xBB\xBF{}",
         "invalid JSON at byte offset 1: invalid character '\\xef' looking for beginning of value"},
        {"", "unexpected end of JSON input"},
        {"  ", "unexpected end of JSON input"},
        {"{\"a\":\"b", "unexpected end of JSON input"},
        {"[1,", "unexpected end of JSON input"},
        {"tr", "unexpected end of JSON input"},
        {"-", "unexpected end of JSON input"},
        {"\"\\u00", "unexpected end of JSON input"},
    };
    for (const auto& [text, problem] : cases) {
        const Outcome o = scan(text);
        EXPECT_EQ(o.status, JsonScanner::Status::Invalid) << text;
        EXPECT_EQ(o.problem, problem) << text;
        expectSameInPieces(text);
    }
}

// Plain runs are looked at a word at a time: what ends one is found wherever it stands.
TEST(JsonScanner, WhatEndsAPlainRunIsFoundAtEveryPosition) {
    for (size_t i = 0; i < 20; ++i) {
        const std::string plain(i, 'a');
        EXPECT_EQ(scan("\"" + plain + "\"").log, "s:" + plain + " ");
        EXPECT_EQ(scan("\"" + plain + "\\n\"").log, "s:" + plain + "\n ");
        EXPECT_EQ(scan("\"" + plain + "\xC3\xA9\"").log, "s:" + plain + "\xC3\xA9 ");
        EXPECT_EQ(scan("\"" + plain + "\x01\"").problem,
                  "invalid JSON at byte offset " + std::to_string(i + 1) +
                      ": invalid character '\\x01' in string literal");
    }
}

TEST(JsonScanner, AHandlerStopsTheScan) {
    Recorder r;
    r.stopAt = "s:b";
    JsonScanner scanner(r);
    EXPECT_EQ(scanner.feed(R"(["a","b","c"])"), JsonScanner::Status::Stopped);
    EXPECT_EQ(r.log, "[ s:a s:b ");
    EXPECT_EQ(scanner.feed("]"), JsonScanner::Status::Stopped) << "a stopped scan stays stopped";
    EXPECT_EQ(scanner.finish(), JsonScanner::Status::Stopped);
}

// Nesting is kept as one bit per level, never on the call stack.
TEST(JsonScanner, DeepNestingNeedsNoRecursion) {
    const size_t depth = 1'000'000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    Recorder r;
    JsonScanner scanner(r);
    EXPECT_EQ(scanner.feed(text), JsonScanner::Status::Ok);
    EXPECT_EQ(scanner.finish(), JsonScanner::Status::Ok);
}

// A string, key or number may be as long as the limit and no longer, and the nesting as
// deep; the verdict and its offset are the same whatever pieces the text comes in.
TEST(JsonScanner, LimitsHoldWhateverThePieces) {
    const JsonLimits limits{.string = 8, .depth = 3};
    struct Case {
        std::string text;
        std::string problem;  // "" when the text is within the limits
    };
    const Case cases[] = {
        {R"(["12345678"])", ""},
        {R"(["123456789"])", "string at byte offset 1 is longer than 8 bytes"},
        {R"(["1234567\n"])", ""},
        {R"(["12345678\n"])", "string at byte offset 1 is longer than 8 bytes"},
        {"[\"1234\xC3\xA9\xC3\xA9\"]", ""},
        {"[\"1234\xC3\xA9\xC3\xA9\xC3\xA9\"]", "string at byte offset 1 is longer than 8 bytes"},
        {R"(["123456789)", "string at byte offset 1 is longer than 8 bytes"},
        {R"({"12345678":1})", ""},
        {R"({"a":1,"123456789":1})", "object key at byte offset 7 is longer than 8 bytes"},
        {"[12345678]", ""},
        {"[-1234567.5]", "number at byte offset 1 is longer than 8 bytes"},
        {"[1.5e+1234567]", "number at byte offset 1 is longer than 8 bytes"},
        {"[[[1]]]", ""},
        {"[[{}]]", ""},
        {"[[[[1]]]]", "value at byte offset 3 nests deeper than 3 levels"},
        {R"({"a":[{"b":[1]}]})", "value at byte offset 11 nests deeper than 3 levels"},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t{0}, size_t{1}, size_t{3}}) {
            const Outcome o = scan(c.text, piece, limits);
            if (c.problem.empty()) {
                EXPECT_EQ(o.status, JsonScanner::Status::Ok) << c.text << " " << o.problem;
            } else {
                EXPECT_EQ(o.status, JsonScanner::Status::TooLarge) << c.text << " in " << piece;
                EXPECT_EQ(o.problem, c.problem) << c.text << " in " << piece;
            }
        }
    }
}

TEST(JsonScanner, StringsMayHoldSixteenMebibytes) {
    const std::string most(size_t{16} << 20, 'x');
    EXPECT_EQ(scan("\"" + most + "\"").status, JsonScanner::Status::Ok);
    const Outcome over = scan("\"" + most + "x\"", 65536);
    EXPECT_EQ(over.status, JsonScanner::Status::TooLarge);
    EXPECT_EQ(over.problem, "string at byte offset 0 is longer than 16 MiB");
}

}  // namespace
}  // namespace orvex::json
