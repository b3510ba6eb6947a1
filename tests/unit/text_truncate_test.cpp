/*
 * Checks that truncateString leaves text within the limit alone and cuts longer text so that the
 * result, dots included, fits the limit in bytes.
 */
#include "text/truncate.hpp"

#include <gtest/gtest.h>

namespace orvex::text {
namespace {

TEST(TruncateString, CutsToExactlyTheLimitInBytes) {
    const std::string forty(40, 'a');
    // With a limit of 40, a longer text keeps 37 bytes before the three dots; below 3, only as
    // many dots remain as fit.
    const struct {
        std::string in;
        size_t limit;
        std::string want;
    } cases[] = {
        {"", 40, ""},
        {"short", 40, "short"},
        {forty, 40, forty},
        {forty + "b", 40, std::string(37, 'a') + "..."},
        {std::string(500, 'x'), 40, std::string(37, 'x') + "..."},
        // The cut counts bytes, so it may split a character: é is two bytes.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 6, "\xc3\xa9\xc3..."},
        {"abcd", 3, "..."},
        {"abcd", 4, "abcd"},
        {"abcd", 2, ".."},
        {"abcd", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string got = truncateString(c.in, c.limit);
        EXPECT_EQ(got, c.want) << c.in << " / " << c.limit;
        EXPECT_LE(got.size(), c.limit);
    }
}

}  // namespace
}  // namespace orvex::text
