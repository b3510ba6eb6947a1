#include <gtest/gtest.h>

#include "commands/ssh_address.hpp"
#include "commands/ssh_config/ssh_config.hpp"

namespace orvex::commands {
namespace {

TEST(ExtractHostAlias, UpToFirstDashElseEightCharacters) {
    const std::string e = "\xc3\xa9";            // U+00E9, 2 bytes
    const std::string key = "\xf0\x9f\x94\x91";  // U+1F511, 4 bytes
    const struct {
        std::string id, want;
    } cases[] = {
        {"019bd895-1111-2222-3333-444455556666", "019bd895"},
        {"ab-cd", "ab"},
        {"abcdef123456", "abcdef12"},  // no "-": first 8
        {"abc123", "abc123"},          // short: whole
        {"abcdefgh", "abcdefgh"},
        {"-abcdefghij", "-abcdefg"},  // leading "-" counts as none
        {"-ab", "-ab"},
        {"", ""},
        // Characters are code points: a multi-byte one is never cut, nor counted twice.
        {"abcdefgh" + e + e, "abcdefgh"},
        {"abcdefg" + e + "z", "abcdefg" + e},
        {e + e + e + e + e, e + e + e + e + e},  // 5 characters in 10 bytes: whole
        {key + key + key + key + key + key + key + key + key,
         key + key + key + key + key + key + key + key},
        {e + e + "-1", e + e},
        // A byte that is not UTF-8 is one character of its own.
        {"\xff\xfe\xc3"
         "abcdefg",
         "\xff\xfe\xc3"
         "abcde"},
        {"abcdefg\xe2\x82", "abcdefg\xe2"},  // a sequence cut short by the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractHostAlias(c.id), c.want) << ::testing::PrintToString(c.id);
    }
}

TEST(FormatSSHConfigBlock, ThreeLines) {
    EXPECT_EQ(formatSSHConfigBlock("019bd895-1111", "2001:db8::1"),
              "Host orvex-vm-019bd895\n  HostName 2001:db8::1\n  User ubuntu\n");
}

TEST(SSHAddress, OnlyAnIPv6LiteralIsAnAddress) {
    const struct {
        std::string text;
        bool want;
    } cases[] = {
        {"2001:db8::1", true},
        {"::1", true},
        {"::ffff:192.0.2.1", true},  // a dotted tail is still the literal form
        {"2001:DB8:0:0:0:0:0:1", true},
        {"", false},
        {"192.0.2.1", false},
        {"attacker.example", false},
        {"evil@attacker.example", false},
        {"::1@attacker.example", false},
        {"[::1]", false},
        {"fe80::1%eth0", false},
        {"::1 ", false},
        {"::1\n", false},
        {std::string("::1\0x", 5), false},
        {"::1$(touch x)", false},
        {"::1`id`", false},
        {"::1;id", false},
        {"-oProxyCommand=id", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isIPv6Literal(c.text), c.want) << ::testing::PrintToString(c.text);
    }
}

TEST(SSHAddress, APlainAliasIsLettersDigitsAndDashes) {
    const struct {
        std::string text;
        bool want;
    } cases[] = {
        {"019bd895", true}, {"-abcdefg", true}, {"AbC-9", true},        {"", false},
        {"a b", false},     {"a*", false},      {"a?", false},          {"a#b", false},
        {"a\"b", false},    {"a\nb", false},    {"a@b", false},         {"a.b", false},
        {"a_b", false},     {"a$b", false},     {"caf\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainHostAlias(c.text), c.want) << ::testing::PrintToString(c.text);
    }
}

TEST(SSHAddress, APlainCommandIsSSHToUbuntuAtALiteral) {
    const struct {
        std::string text;
        bool want;
    } cases[] = {
        {"ssh ubuntu@2001:db8::9", true},
        {"ssh ubuntu@::1", true},
        {"", false},
        {"ssh ubuntu@", false},
        {"ssh ubuntu@192.0.2.1", false},
        {"ssh ubuntu@fe80::1%eth0", false},
        {"ssh ubuntu@[::1]", false},
        {"ssh -oProxyCommand=touch${IFS}pwned ubuntu@::1", false},
        {"ssh ubuntu@::1 -oProxyCommand=id", false},
        {"ssh ubuntu@::1; id", false},
        {"ssh ubuntu@::1\nid", false},
        {"ssh  ubuntu@::1", false},
        {" ssh ubuntu@::1", false},
        {"ssh root@::1", false},
        {"SSH ubuntu@::1", false},
        {"mosh ubuntu@::1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainSSHCommand(c.text), c.want) << ::testing::PrintToString(c.text);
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
