#include "text/quote.hpp"

#include <gtest/gtest.h>

namespace orvex::text {
namespace {

TEST(Quote, EscapesLikeAGoQuotedString) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"abc", R"("abc")"},         {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"}, {"tab\there\nnl", R"("tab\there\nnl")"},
        {"\x1b[0m", R"("\x1b[0m")"}, {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\xff", R"("\xff")"},       {"\xe2\x80\xa8", R"("\u2028")"},
        {"\xc2\xa0", R"("\u00a0")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

// Graphic characters (letters, marks, numbers, punctuation, symbols) and the ASCII
// space stand as they are; every other code point is escaped.
TEST(Quote, EscapesAllButGraphicCharacters) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"\xcd\xb8", R"("\u0378")"},                      // unassigned
        {"soft\xc2\xadhyphen", R"("soft\u00adhyphen")"},  // format
        {"zero\xe2\x80\x8bwidth", R"("zero\u200bwidth")"},
        {"\xef\xbb\xbf"
         "bom",
         R"("\ufeffbom")"},
        {"\xee\x80\x80", R"("\ue000")"},  // private use
        {"\xf3\xb0\x80\x80", R"("\U000f0000")"},
        {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // noncharacter
        {"\xef\xbf\xbe", R"("\ufffe")"},
        {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // tag
        {"a\xc2\xa0"
         "b\xe3\x80\x80"
         "c",
         R"("a\u00a0b\u3000c")"},  // spaces but the ASCII one
        {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
        {"\xc2\x85", R"("\u0085")"},
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate's bytes
        {"a b\t\x7f", R"("a b\t\x7f")"},
        // Shown as they are: marks, symbols, emoji, letters beyond the first plane.
        {"e\xcc\x81", "\"e\xcc\x81\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
        {"\xf0\x9d\x90\x80\xf0\xb0\x80\x80", "\"\xf0\x9d\x90\x80\xf0\xb0\x80\x80\""},
        {"\xe8\x8d\x89\xf3\xa0\x84\x80", "\"\xe8\x8d\x89\xf3\xa0\x84\x80\""},  // variation selector
        // A family emoji: its joiners are format characters.
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
         "\"\xf0\x9f\x91\xa8\\u200d\xf0\x9f\x91\xa9\\u200d\xf0\x9f\x91\xa7\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.want;
}

TEST(Quote, TheFirstCharacterWhole) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"x", "'x'"},
        {"xyz", "'x'"},
        {"'", R"('\'')"},
        {"\"", R"('"')"},
        {"\n", R"('\n')"},
        {"\x7f", R"('\x7f')"},
        {"\xc3\xa9t\xc3\xa9", "'\xc3\xa9'"},
        {"\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
        {"\xc2\xa0", R"('\u00a0')"},
        {"\xc2\x85", R"('\u0085')"},
        {"\xff", R"('\xff')"},
        {"\xc3", R"('\xc3')"},  // cut short
        {"\xc3x", R"('\xc3')"},
        {"\xed\xa0\x80", R"('\xed')"},  // a surrogate
        {"\xc0\xaf", R"('\xc0')"},      // overlong
    };
    for (const auto& c : cases) EXPECT_EQ(quoteFirstChar(c.in), c.want) << c.in;
}

TEST(Quote, BackQuotedListsFallBackToDoubleQuotes) {
    EXPECT_EQ(backQuoteList({"vm", "bogus"}), "[`vm` `bogus`]");
    EXPECT_EQ(backQuoteList({}), "[]");
    EXPECT_EQ(backQuoteList({"a`b", "x\ny"}), R"(["a`b" "x\ny"])");
}

}  // namespace
}  // namespace orvex::text
