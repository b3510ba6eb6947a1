#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/json_string.hpp"

namespace orvex::text {
namespace {

std::string jsonString(std::string_view s) {
    std::string out;
    appendJsonString(out, s);
    return out;
}

// Long strings are looked at eight bytes at a time, short ones and tails byte by byte: a
// byte or sequence must come out the same at every offset of a long string as it does
// alone, whatever its neighbours.
TEST(TextJsonString, EveryByteEscapesTheSameAtEveryOffset) {
    std::vector<std::string> pieces;
    for (int b = 0; b < 256; ++b) {
        pieces.emplace_back(1, static_cast<char>(b));
    }
    for (const char* sequence : {"caf\xc3\xa9", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xc2\x9b",
                                 "\xf0\x9f\x98\x80", "\xc3(", "\xed\xa0\x80"}) {
        pieces.emplace_back(sequence);
    }
    for (const std::string& piece : pieces) {
        const std::string alone = jsonString(piece);
        const std::string inner = alone.substr(1, alone.size() - 2);
        for (size_t before = 0; before < 17; ++before) {
            const std::string pad(before, 'a');
            const std::string tail(20 - before, 'z');
            EXPECT_EQ(jsonString(pad + piece + tail), "\"" + pad + inner + tail + "\"")
                << "byte " << static_cast<int>(static_cast<unsigned char>(piece[0])) << " after "
                << before;
        }
    }
}

}  // namespace
}  // namespace orvex::text
