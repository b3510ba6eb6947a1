/*
 * Checks the exact text that JsonWriter, jsonNumber and text::appendJsonString produce. The tests
 * drive a writer through its chained calls and then read document(), a result that holds either
 * the finished text, ending in a newline, or an error. String escapes and number forms are checked
 * from tables, and the last test parses a written document with nlohmann::json, so an independent
 * reader confirms the escaping too. A change of whitespace or of the spelling of an escape fails
 * here even where the JSON would mean the same.
 */
#include "json/writer.hpp"
#include "text/json_string.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace orvex::json {
namespace {

// Starts from an empty string, so the result is just what appendJsonString adds, surrounding
// quotes included.
std::string jsonString(std::string_view s) {
    std::string out;
    text::appendJsonString(out, s);
    return out;
}

// zeta is written before alpha and must stay there, which a sorted map would not give. Containers
// follow key() as its value or stand directly in an array, and an empty one stays on one line.
TEST(JsonWriter, NestsWithTwoSpacesAndKeepsKeyOrder) {
    JsonWriter w;
    w.beginObject();
    w.key("zeta").value("x");
    w.key("alpha").value(1);
    w.key("list").beginArray();
    w.value(true);
    w.beginObject().key("k").null().endObject();
    w.beginArray().value(false).endArray();
    w.endArray();
    w.key("empty_object").beginObject().endObject();
    w.key("empty_list").beginArray().endArray();
    w.key("none").null();
    w.endObject();
    EXPECT_EQ(w.document().value(),
              "{\n"
              "  \"zeta\": \"x\",\n"
              "  \"alpha\": 1,\n"
              "  \"list\": [\n"
              "    true,\n"
              "    {\n"
              "      \"k\": null\n"
              "    },\n"
              "    [\n"
              "      false\n"
              "    ]\n"
              "  ],\n"
              "  \"empty_object\": {},\n"
              "  \"empty_list\": [],\n"
              "  \"none\": null\n"
              "}\n");
}

TEST(JsonWriter, EmptyContainersAndScalarsAtTheTop) {
    const auto doc = [](auto build) {
        JsonWriter w;
        build(w);
        return w.document().value();
    };
    EXPECT_EQ(doc([](JsonWriter& w) { w.beginObject().endObject(); }), "{}\n");
    EXPECT_EQ(doc([](JsonWriter& w) { w.beginArray().endArray(); }), "[]\n");
    EXPECT_EQ(doc([](JsonWriter& w) { w.value("s"); }), "\"s\"\n");
    EXPECT_EQ(doc([](JsonWriter& w) { w.null(); }), "null\n");
}

TEST(JsonWriter, EscapesStrings) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("\0\x01\x08\x0c\x1b\x1f", 6), R"("\u0000\u0001\u0008\u000c\u001b\u001f")"},
        // DEL and the C1 controls (here CSI and OSC) would drive a terminal.
        {"a\x7f", R"("a\u007f")"},
        {"\xc2\x80 \xc2\x9b[2J \xc2\x9d"
         "0;t\x07 \xc2\x9f",
         R"("\u0080 \u009b[2J \u009d0;t\u0007 \u009f")"},
        {"nbsp\xc2\xa0", "\"nbsp\xc2\xa0\""},
        // As single bytes they are not UTF-8 at all.
        {"\x80\x9b\x9f", R"("\ufffd\ufffd\ufffd")"},
        {"<script>&amp;</script>", R"("\u003cscript\u003e\u0026amp;\u003c/script\u003e")"},
        {"line\xe2\x80\xa8para\xe2\x80\xa9", R"("line\u2028para\u2029")"},
        {"caf\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80\""},
        {"bad\xff", R"("bad\ufffd")"},
        {"cut\xe2\x82", R"("cut\ufffd\ufffd")"},
        {"surrogate\xed\xa0\x80", R"("surrogate\ufffd\ufffd\ufffd")"},
        {"overlong\xc0\xaf", R"("overlong\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.in), c.want) << c.in;
    }
}

TEST(JsonWriter, KeysAreEscapedLikeValues) {
    JsonWriter w;
    w.beginObject().key("a<b").value("\x01").endObject();
    EXPECT_EQ(w.document().value(), "{\n  \"a\\u003cb\": \"\\u0001\"\n}\n");
}

// Digits are written out from 0.000001 up to just below 1e21, and an exponent is used outside that
// range: 1e20 gets all its zeros while 1e21 becomes 1e+21, and 0.000001 stays while the smaller
// 1e-7 keeps its exponent, without a padding zero.
TEST(JsonWriter, DoublesUseTheShortestFormThatReadsBack) {
    const struct {
        double in;
        const char* want;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {12.5, "12.5"},
        {-3.0, "-3"},
        {0.1, "0.1"},
        {123456789.125, "123456789.125"},
        {1e20, "100000000000000000000"},
        // Past 2^53 the shortest digits, then zeros: not every digit of the binary value.
        {std::ldexp(1.0, 60), "1152921504606847000"},
        {9.999999999933898e20, "999999999993389800000"},
        {-1.2345678901234568e20, "-123456789012345680000"},
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-2.5e-7, "-2.5e-7"},
        {1e-10, "1e-10"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonNumber(c.in), c.want) << c.want;
        const std::string text = jsonNumber(c.in);
        // A failed from_chars leaves this untouched, and 1 is not in the table, so the comparison
        // below would then fail. Starting from 0 would let the zero cases pass unparsed.
        double back = 1;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, c.in) << c.want;
        // 0.0 and -0.0 compare equal, so a lost minus sign shows only here.
        EXPECT_EQ(std::signbit(back), std::signbit(c.in)) << c.want;
    }
}

TEST(JsonWriter, IntegersArePlain) {
    JsonWriter w;
    // The ends of the 64-bit ranges: the largest uint64_t does not fit an int64_t, and a double
    // has only 53 bits of precision, so a detour through either type would change the digits.
    w.beginArray()
        .value(0)
        .value(std::int64_t{-42})
        .value(std::numeric_limits<std::int64_t>::max())
        .value(std::numeric_limits<std::int64_t>::min())
        .value(std::numeric_limits<std::uint64_t>::max())
        .endArray();
    EXPECT_EQ(w.document().value(),
              "[\n  0,\n  -42,\n  9223372036854775807,\n  -9223372036854775808,\n"
              "  18446744073709551615\n]\n");
}

TEST(JsonWriter, NumbersJsonCannotHoldAreAnError) {
    JsonWriter w;
    // The bad value does not break the chain: endObject() is still called, and the error comes out
    // at document().
    w.beginObject().key("x").value(std::numeric_limits<double>::quiet_NaN()).endObject();
    ASSERT_FALSE(w.document().has_value());
    EXPECT_EQ(w.document().error().message(), "json: unsupported value: NaN");

    JsonWriter inf;
    inf.value(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(inf.document().error().message(), "json: unsupported value: -Inf");
}

TEST(JsonWriter, DocumentsReadBackAsWritten) {
    // Used as both key and value: at(nasty) finds the entry only if the parser turns each escape
    // in the key back into the original bytes, and throws otherwise.
    const std::string nasty = "a\"b\\c\n<>&\xe2\x80\xa8\x01 \xc3\xa9";
    JsonWriter w;
    w.beginObject().key(nasty).value(nasty).key("d").value(0.000123).endObject();
    const auto parsed = nlohmann::json::parse(w.document().value());
    EXPECT_EQ(parsed.at(nasty).get<std::string>(), nasty);
    EXPECT_EQ(parsed.at("d").get<double>(), 0.000123);
}

}  // namespace
}  // namespace orvex::json
