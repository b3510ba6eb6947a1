#include <gtest/gtest.h>

#include "commands/ssh_config_commands.hpp"

namespace orvex::commands {
namespace {

TEST(ExtractHostAlias, UpToFirstDashElseEightBytes) {
    const struct {
        std::string id, want;
    } cases[] = {
        {"019bd895-1111-2222-3333-444455556666", "019bd895"},
        {"ab-cd", "ab"},
        {"abcdef123456", "abcdef12"},  // no "-": first 8
        {"abc123", "abc123"},          // short: whole
        {"abcdefgh", "abcdefgh"},
        {"-abcdefghij", "-abcdefg"},   // leading "-" counts as none
        {"-ab", "-ab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractHostAlias(c.id), c.want) << c.id;
    }
}

TEST(FormatSSHConfigBlock, ThreeLines) {
    EXPECT_EQ(formatSSHConfigBlock("019bd895-1111", "2001:db8::1"),
              "Host orvex-vm-019bd895\n  HostName 2001:db8::1\n  User ubuntu\n");
}

TEST(FitsSSHConfigWord, RejectsWhatSSHWouldReadDifferently) {
    const struct {
        std::string text;
        bool want;
    } cases[] = {
        {"019bd895-1111", true},
        {"2001:db8::1", true},
        {"fe80::1%eth0", true},
        {"caf\xc3\xa9", true},       // other UTF-8 text is fine
        {"\xff\x85", true},          // bytes that are not UTF-8 stand for themselves
        {"", true},
        {"a b", false},
        {"a\tb", false},
        {"a\nb", false},
        {"a\rb", false},
        {std::string("a\0b", 3), false},
        {"a\x1b[2J", false},
        {"a\x7f", false},
        {"a\xc2\x85", false},        // U+0085, a C1 control
        {"a\xe2\x80\xa8", false},    // U+2028, line separator
        {"a#b", false},
        {"a\"b", false},
        {"a'b", false},
        {"a*", false},
        {"a?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsSSHConfigWord(c.text), c.want) << ::testing::PrintToString(c.text);
    }
}

TEST(EscapeControl, OnlyControlsAndLineSeparators) {
    const struct {
        std::string text, want;
    } cases[] = {
        {"plain text # with 'quotes' and \\", "plain text # with 'quotes' and \\"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"del\x7f", "del\\x7f"},
        {"nel\xc2\x85", "nel\\u0085"},
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u2028ps\\u2029"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControl(c.text), c.want) << ::testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace orvex::commands
