#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvex::text {
namespace {

// Every character survives a trip through the encoder and the decoder, and its first byte
// tells how long it is.
TEST(TextUTF8, EveryCharacterReadsBackAsWritten) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (isSurrogate(cp)) {
            continue;
        }
        std::string bytes;
        appendUTF8(bytes, cp);
        char32_t back = 0;
        ASSERT_EQ(decodeUTF8(bytes, 0, back), bytes.size())
            << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(static_cast<unsigned>(back), static_cast<unsigned>(cp));
        ASSERT_EQ(utf8Start(static_cast<unsigned char>(bytes[0])).length, bytes.size());
    }
}

// The edges of the sequences: what lies just inside decodes, what lies just outside is
// the one byte it starts with.
TEST(TextUTF8, SequencesAtTheirEdges) {
    const struct {
        std::string_view bytes;
        size_t length;
        char32_t cp;
    } cases[] = {
        {"\xC2\x80", 2, 0x80},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC3\xA9 and more", 2, 0xE9},
        {"\x80", 0, 0x80},              // a continuation byte alone
        {"\xC1\xBF", 0, 0xC1},          // overlong
        {"\xE0\x9F\xBF", 0, 0xE0},      // overlong
        {"\xF0\x8F\xBF\xBF", 0, 0xF0},  // overlong
        {"\xED\xA0\x80", 0, 0xED},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0xF4},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0xF5},  // above U+10FFFF
        {"\xFF", 0, 0xFF},              // starts nothing
        {"\xE2\x82", 0, 0xE2},          // cut short
        {"\xC3(", 0, 0xC3},             // not continued
        {"\xF0\x9F\x98(", 0, 0xF0},     // not continued at the end
    };
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(decodeUTF8(c.bytes, 0, cp), c.length) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(static_cast<unsigned>(cp), static_cast<unsigned>(c.cp));
    }
}

TEST(TextUTF8, SurrogatePairsAndHexDigits) {
    EXPECT_EQ(joinSurrogates(0xD800, 0xDC00), 0x10000U);
    EXPECT_EQ(joinSurrogates(0xD83D, 0xDE00), 0x1F600U);
    EXPECT_EQ(joinSurrogates(0xDBFF, 0xDFFF), 0x10FFFFU);
    EXPECT_TRUE(isHighSurrogate(0xDBFF) && !isHighSurrogate(0xDC00) && !isHighSurrogate(0xD7FF));
    EXPECT_TRUE(isLowSurrogate(0xDC00) && isLowSurrogate(0xDFFF) && !isLowSurrogate(0xE000));
    const std::string_view digits = "0123456789abcdefABCDEF";
    for (size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(hexDigitValue(digits[i]), i < 16 ? static_cast<int>(i) : static_cast<int>(i) - 6);
    }
    for (const char c : std::string_view("/:@G`g \0", 8)) {
        EXPECT_EQ(hexDigitValue(c), -1) << c;
    }
}

}  // namespace
}  // namespace orvex::text
