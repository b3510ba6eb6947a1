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

TEST(Quote, SingleCharacters) {
    EXPECT_EQ(quoteChar('x'), "'x'");
    EXPECT_EQ(quoteChar('\''), R"('\'')");
    EXPECT_EQ(quoteChar('\n'), R"('\n')");
}

TEST(Quote, BackQuotedListsFallBackToDoubleQuotes) {
    EXPECT_EQ(backQuoteList({"vm", "bogus"}), "[`vm` `bogus`]");
    EXPECT_EQ(backQuoteList({}), "[]");
    EXPECT_EQ(backQuoteList({"a`b", "x\ny"}), R"(["a`b" "x\ny"])");
}

}  // namespace
}  // namespace orvex::text
