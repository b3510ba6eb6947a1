#include "text/control_escape.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orvex::text {
namespace {

TEST(ControlEscape, ControlCharactersBecomeVisible) {
    const struct {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"plain text", "vm-1 running", "vm-1 running"},
        {"tab and newline stay", "a\tb\nc", "a\tb\nc"},
        {"a title change", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"carriage return, NUL, DEL", std::string("a\rb\0c\x7f", 6), "a\\x0db\\x00c\\x7f"},
        {"a C1 control in UTF-8 (CSI)",
         "\xc2\x9b"
         "31m",
         "\\u009b31m"},
        {"the first and last C1 code points", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        {"a stray CSI byte",
         "\x9b"
         "31m",
         "\\x9b31m"},
        {"a continuation byte without its lead", "a\x80", "a\\x80"},
        {"a cut-off sequence: its lead stays, its 0x80 byte is escaped", "\xe2\x80", "\xe2\\x80"},
        {"other bytes that are not UTF-8 stay", "\xff\xa0\xc0", "\xff\xa0\xc0"},
        {"U+00A0 and above stay", "\xc2\xa0 caf\xc3\xa9", "\xc2\xa0 caf\xc3\xa9"},
        {"continuation bytes of valid characters stay", "\xe2\x80\x94 \xf0\x9f\x98\x80",
         "\xe2\x80\x94 \xf0\x9f\x98\x80"},
        {"an escape-looking text is left alone", "\\x1b", "\\x1b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControls(c.in), c.want) << c.name;
    }
}

// Text is looked at eight bytes at a time: a control character is found wherever it
// stands, and a clean word after it is not skipped.
TEST(ControlEscape, FoundAtEveryPosition) {
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            std::string in(length, 'x');
            in[at] = '\x1b';
            std::string want = in;
            want.replace(at, 1, "\\x1b");
            EXPECT_EQ(escapeControls(in), want) << length << " " << at;
        }
    }
}

// Every byte on its own, after a byte whose test carries (0xff) or borrows (0x00) into
// the next one, at every position of the words looked at.
TEST(ControlEscape, EveryByteValueAfterEveryNeighbour) {
    const struct {
        std::string text, shown;
    } neighbours[] = {{"", ""}, {"\xff", "\xff"}, {std::string(1, '\0'), "\\x00"}};
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const bool kept =
            (value >= 0x20 && value < 0x7f) || c == '\t' || c == '\n' || value >= 0xa0;
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", value);
        const std::string shown = kept ? std::string(1, c) : std::string(hex);
        for (const auto& before : neighbours) {
            for (size_t at = 0; at < 16; ++at) {
                const std::string x(at, 'x'), y(16, 'y');
                EXPECT_EQ(escapeControls(x + before.text + c + y), x + before.shown + shown + y)
                    << value << " at " << at << " after " << before.shown;
            }
        }
    }
}

// A character that begins before the stop is read whole, so a caller that stops
// anywhere sees each character once.
TEST(ControlEscape, AWalkThatStopsInsideACharacterFinishesIt) {
    const std::string text =
        "ab\xc2\x9b"
        "cd";
    std::string out;
    const size_t end = escapeControls(text, 0, 3, [&out](std::string_view s) { out += s; });
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(out, "ab\\u009b");
    escapeControls(text, end, text.size(), [&out](std::string_view s) { out += s; });
    EXPECT_EQ(out, escapeControls(text));
}

TEST(ControlEscape, OneLineShowsLineBreaksAsEscapes) {
    const struct {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"plain text", "vm-1 running", "vm-1 running"},
        {"tab", "p\tq", "p\\x09q"},
        {"line feed and carriage return", "run\r\nning\n", "run\\x0d\\x0aning\\x0a"},
        {"line and paragraph separators", "a\xe2\x80\xa8z\xe2\x80\xa9", "a\\u2028z\\u2029"},
        {"other characters that begin like them stay", "\xe2\x80\x94 \xe2\x80 \xe2",
         "\xe2\x80\x94 \xe2\x80 \xe2"},
        {"other controls are left to escapeControls", "\x1b[2J\x0b", "\x1b[2J\x0b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oneLine(c.in), c.want) << c.name;
    }
    // Found wherever it stands in the words looked at.
    for (size_t length = 1; length <= 20; ++length) {
        for (size_t at = 0; at < length; ++at) {
            std::string in(length, 'x');
            in[at] = '\n';
            std::string want = in;
            want.replace(at, 1, "\\x0a");
            EXPECT_EQ(oneLine(in), want) << length << " " << at;
        }
    }
}

}  // namespace
}  // namespace orvex::text
