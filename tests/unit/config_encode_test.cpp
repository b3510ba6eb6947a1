/*
 * Pins down how encode turns a Config into YAML text, from two sides. Small records and single
 * values from yamlScalar are compared with the exact text expected, which fixes key order,
 * left-out fields and the choice between plain and quoted form. Other texts go through roundTrip,
 * which encodes them, writes config.yaml and loads it again, so that writer and reader must agree.
 */
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "config/yaml.hpp"
#include "config_testutil.hpp"

namespace orvex::config {
namespace {

using testutil::TempDir;
using testutil::writeFile;

// ASSERT cannot be used in a function that returns a value, so a failed encode is recorded and
// gives an empty string to compare.
std::string encoded(const Config& c) {
    auto text = encode(c);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

Config roundTrip(const TempDir& dir, const Config& c) {
    writeFile(dir.path("config.yaml"), encoded(c));
    auto back = LoadFrom(dir.path("config.yaml"));
    EXPECT_TRUE(back.has_value()) << (back ? "" : back.error().message());
    return back.value_or(Config{});
}

TEST(ConfigEncode, MinimalRecordIsTwoLines) {
    // An unset identity and map are left out, but the first two keys are written even when empty:
    // the loader fills in the default URL for a missing server_url, so an empty one has to stand
    // in the file.
    EXPECT_EQ(encoded({.ServerURL = "https://api.example.com", .APIKey = "ak_123"}),
              "server_url: https://api.example.com\napi_key: ak_123\n");
    // An empty map writes no ssh_keys key, just like an unset one, so the text does not tell the
    // two apart.
    EXPECT_EQ(encoded({.ServerURL = "https://h", .SSHKeys = std::map<std::string, std::string>{}}),
              "server_url: https://h\napi_key: \"\"\n");
    EXPECT_EQ(encoded({}), "server_url: \"\"\napi_key: \"\"\n");
}

TEST(ConfigEncode, FullRecordInKeyOrderWithSortedKeys) {
    const Config c{
        .ServerURL = "https://h",
        .APIKey = "k",
        .SSHIdentity = "/home/u/.ssh/id_ed25519",
        .SSHKeys =
            std::map<std::string, std::string>{
                {"SHA256:zz", "/k/z"}, {"MD5:aa:bb", "/k/a"}, {"true", "/k/t"}},
    };
    EXPECT_EQ(encoded(c),
              "server_url: https://h\n"
              "api_key: k\n"
              "ssh_identity: /home/u/.ssh/id_ed25519\n"
              "ssh_keys:\n"
              "    MD5:aa:bb: /k/a\n"
              "    SHA256:zz: /k/z\n"
              "    \"true\": /k/t\n");
}

// YAML readers may take these as booleans, nulls, numbers, dates or the merge key. The project's
// loader keeps 123 or true as text, but it would read a plain null or ~ as empty.
TEST(ConfigEncode, TextsOfOtherTypesAreDoubleQuoted) {
    for (const std::string s : {"true",
                                "False",
                                "YES",
                                "no",
                                "On",
                                "OFF",
                                "y",
                                "N",
                                "null",
                                "NULL",
                                "~",
                                "0",
                                "-1",
                                "+12",
                                "0x1F",
                                "0o17",
                                "017",
                                "0b101",
                                "1_000",
                                "1e3",
                                "3.14",
                                ".5",
                                "1.",
                                "-2.5E-3",
                                ".inf",
                                "-.INF",
                                ".NaN",
                                "12:30:45",
                                "2001-12-14",
                                "2001-12-14t21:59:43.10-05:00",
                                "2001-12-14 21:59:43.10 -5",
                                "<<",
                                "="}) {
        EXPECT_EQ(yamlScalar(s), "\"" + s + "\"") << s;
    }
}

// Near misses of the quoted forms: 2001-12 has no day, 1password merely begins with a digit, and a
// : or # inside a word starts neither a value nor a comment without a space beside it.
TEST(ConfigEncode, OrdinaryTextsStayPlain) {
    for (const std::string s : {"https://api.orvex.dev", "/home/u/.ssh/id_ed25519",
                                "SHA256:abc+/=", "~/x", "ak_live_x", "é", "a,b", "x]", "a#b", "a:b",
                                "it's", "1password", "v1.2.3", "2001-12", "truex", "..."}) {
        EXPECT_EQ(yamlScalar(s), s) << s;
    }
}

TEST(ConfigEncode, EscapesInsideDoubleQuotes) {
    EXPECT_EQ(yamlScalar("line\nbreak"), "\"line\\nbreak\"");
    EXPECT_EQ(yamlScalar("tab\tin"), "\"tab\\tin\"");
    EXPECT_EQ(yamlScalar("\"dq\""), "\"\\\"dq\\\"\"");
    // The leading dash calls for quotes, and inside them the backslash must be doubled: four
    // characters become seven.
    EXPECT_EQ(yamlScalar("-a\\b"), "\"-a\\\\b\"");
    EXPECT_EQ(yamlScalar("bell\x07"), "\"bell\\x07\"");
    EXPECT_EQ(yamlScalar("ls\xe2\x80\xa8"), "\"ls\\u2028\"");
}

// The texts a writer is most likely to get wrong, each in every field of the record.
const std::string kAwkward[] = {
    "SHA256:abc+/=",
    "~/x",
    "-x",
    "a: b",
    "a #b",
    " lead",
    "trail ",
    "true",
    "null",
    "0x1F",
    "1e3",
    "2001-12-14",
    "",
    "line\nbreak",
    "tab\tin",
    "é",
    "'quoted'",
    "\"dq\"",
    "~",
    "-",
    "?",
    ":",
    "#",
    "a:",
    "- x",
    "? x",
    "! tag",
    "&anchor",
    "*alias",
    "|",
    ">",
    "%x",
    "@x",
    "`x",
    "[x]",
    "{x}",
    ",x",
    "a\\b",
    "\\",
    "---",
    "...",
    "\r\n",
    "\x01\x1b\x7f",
    std::string("nul\0in", 6),
    "\xc2\x85nel",
    "\xe2\x80\xa8",
    "\xef\xbb\xbf"
    "bom",
    "\xff\xfe not utf8",
    "  ",
    "\t",
    "a  #b",
    "x # y",
    "http://h/a#frag",
    "C:\\path",
    "'",
    "\"",
    "'\"mixed\"'",
};

TEST(ConfigEncode, AwkwardTextsReadBackUnchanged) {
    TempDir dir;
    // A text added to the table needs care with C++ escapes: the one with a NUL gives its length,
    // 6, or it would end at nul, and the byte order mark is split from bom because b would count
    // as another hex digit.
    for (const std::string& s : kAwkward) {
        const Config c{
            .ServerURL = s,
            .APIKey = s,
            .SSHIdentity = s,
            .SSHKeys = std::map<std::string, std::string>{{s, s}, {"fp", s}},
        };
        Config want = c;
        EXPECT_EQ(roundTrip(dir, c), want) << "text: " << ::testing::PrintToString(s) << "\nfile:\n"
                                           << encoded(c);
    }
}

TEST(ConfigEncode, AllAwkwardFingerprintsInOneMap) {
    TempDir dir;
    // The map has to exist before the loop writes through the optional. Sharing one map shows that
    // an odd key neither merges with another nor upsets the entries after it.
    Config c{
        .ServerURL = "https://h", .APIKey = "k", .SSHKeys = std::map<std::string, std::string>{}};
    for (const std::string& s : kAwkward) {
        (*c.SSHKeys)[s] = "/keys/" + s;
    }
    EXPECT_EQ(roundTrip(dir, c), c);
}

TEST(ConfigEncode, LongTextsRoundTrip) {
    TempDir dir;
    for (const std::string& s : {std::string(5000, '7'), std::string(5000, 'x'),
                                 "-" + std::string(5000, 'x'), std::string(5000, '\n')}) {
        const Config c{.ServerURL = s, .APIKey = s};
        EXPECT_EQ(roundTrip(dir, c), c) << s.substr(0, 10);
    }
}

// The reader takes keys of up to 1024 bytes as written, quotes included.
TEST(ConfigEncode, LongestFingerprintsRoundTrip) {
    TempDir dir;
    // The second text begins with a dash and so is quoted: 1 + 1021 bytes and two quotes make
    // 1024.
    for (const std::string& fp : {std::string(1024, 'k'), "-" + std::string(1021, 'k')}) {
        const Config c{.SSHKeys = std::map<std::string, std::string>{{fp, "/k"}}};
        EXPECT_EQ(roundTrip(dir, c), c) << fp.size();
    }
}

TEST(ConfigEncode, FingerprintTooLongForAKeyIsAnError) {
    for (const std::string& fp : {std::string(1025, 'k'), "-" + std::string(1022, 'k')}) {
        const Config c{.SSHKeys = std::map<std::string, std::string>{{fp, "/k"}}};
        auto text = encode(c);
        ASSERT_FALSE(text.has_value());
        // The message gives the length without quotes, 1023 for the second text, though it is the
        // quotes that take it over the limit.
        EXPECT_EQ(text.error().message(), "ssh_keys: a fingerprint of " +
                                              std::to_string(fp.size()) +
                                              " bytes is too long for a YAML key");
    }
}

}  // namespace
}  // namespace orvex::config
