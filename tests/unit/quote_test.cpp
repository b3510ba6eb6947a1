/*
 * Pins the exact output of the quoting helpers: quote for a whole string, quoteFirstChar for its
 * first character in single quotes, and backQuoteList for a bracketed list. Printable UTF-8 passes
 * through, while invalid bytes and unprintable characters are escaped.
 */
#include "text/quote.hpp"

#include <gtest/gtest.h>

namespace orvex::text {
namespace {

TEST(Quote, EscapesLikeAGoQuotedString) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"abc", R"("abc")"},
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"tab\there\nnl", R"("tab\there\nnl")"},
        {"\x1b[0m", R"("\x1b[0m")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\xff", R"("\xff")"},
        {"\xe2\x80\xa8", R"("\u2028")"},
        {"\xc2\xa0", R"("\u00a0")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

// A valid multi-byte character is taken whole, but where the bytes do not form one, just the first
// byte is shown: c3 followed by x gives '\xc3' and the x is dropped.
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
        {"\xc3", R"('\xc3')"},          // cut short
        {"\xc3x", R"('\xc3')"},
        {"\xed\xa0\x80", R"('\xed')"},  // a surrogate
        {"\xc0\xaf", R"('\xc0')"},      // overlong
    };
    for (const auto& c : cases) EXPECT_EQ(quoteFirstChar(c.in), c.want) << c.in;
}

// A backtick cannot stand inside backquotes, and the newline has to be escaped, so both items of
// the last list need double quotes.
TEST(Quote, BackQuotedListsFallBackToDoubleQuotes) {
    EXPECT_EQ(backQuoteList({"vm", "bogus"}), "[`vm` `bogus`]");
    EXPECT_EQ(backQuoteList({}), "[]");
    EXPECT_EQ(backQuoteList({"a`b", "x\ny"}), R"(["a`b" "x\ny"])");
}

}  // namespace
}  // namespace orvex::text
