/*
 * Tests the command-line layer on a small made-up tree: flag parsing, integer parsing, command
 * lookup, usage text and suggestions. Apart from the integer test, each test builds the tree app,
 * grp, leaf and links it before use. The option constants serve twice, as declarations in the tree
 * and as typed keys that read values back from a parse result. Lookup and flag parsing are tested
 * apart, each with its own list of words.
 */
#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli/parse.hpp"

namespace orvex::cli {
namespace {

// Declared on the root and persistent, so leaf accepts these two as well and its usage text lists
// them as global.
constexpr auto kConfig = Opt<std::string>{"config", "config file"}.persistent();
constexpr auto kServer = Opt<std::string>{"server", "server URL"}.persistent();
constexpr auto kName = Opt<std::string>{"name", "a name"}.withShort('n');
constexpr auto kAll = Opt<bool>{"all", "all of them"}.withShort('a');
constexpr auto kVerbose = Opt<bool>{"verbose", "talk"}.withShort('v');
constexpr auto kCount = Opt<int64_t>{"count", "how many", 3}.withShort('c');
constexpr auto kInput = Opt<std::vector<std::string>>{"input", "inputs"}.withShort('i');
// With a default of true, a false can only come from the command line. It has no short letter, so
// messages and usage text must also cope without one.
constexpr Opt<bool> kParallel{"parallel", "in parallel", true};

// A small tree with every kind of flag, so that parsing can be tested apart from
// the real commands.
Command testTree() {
    Command root{
        .use = "app",
        .flags = {kConfig, kServer},
    };
    root.children.push_back(Command{
        .use = "grp",
        .aliases = {"group"},
        .shortHelp = "A group",
        .children = {Command{
            .use = "leaf <id>",
            .shortHelp = "A leaf",
            .args = ArgRule::exactly(1),
            .flags =
                {
                    kName,
                    kAll,
                    kVerbose,
                    kCount,
                    kInput,
                    kParallel,
                },
            .run = [](Context&) -> Result<> { return {}; },
        }},
    });
    return root;
}

struct ParseCase {
    std::vector<std::string> args;
    std::string error;  // empty: parsing succeeds
};

TEST(ParseFlags, ReportsEveryKindOfMistake) {
    Command root = testTree();
    link(root);
    // The reference points into root's own storage, so root must stay alive and its children
    // unchanged while leaf is in use.
    const Command& leaf = root.children[0].children[0];
    const ParseCase cases[] = {
        {{"--bogus"}, "unknown flag: --bogus"},
        {{"--bogus=1"}, "unknown flag: --bogus"},
        {{"-x"}, "unknown shorthand flag: 'x' in -x"},
        {{"-ax"}, "unknown shorthand flag: 'x' in -x"},
        {{"-\xc3\xa9"}, "unknown shorthand flag: '\xc3\xa9' in -\xc3\xa9"},
        {{"-a\xe6\x9d\xb1x"}, "unknown shorthand flag: '\xe6\x9d\xb1' in -\xe6\x9d\xb1x"},
        {{"-\xff\xfe"}, "unknown shorthand flag: '\\xff' in -\xff\xfe"},
        {{"-\xc2\xa0"}, "unknown shorthand flag: '\\u00a0' in -\xc2\xa0"},
        {{"--name"}, "flag needs an argument: --name"},
        {{"-n"}, "flag needs an argument: 'n' in -n"},
        {{"--count", "abc"},
         R"(invalid argument "abc" for "-c, --count" flag: parsing "abc": invalid syntax)"},
        {{"--count=99999999999999999999"},
         R"(invalid argument "99999999999999999999" for "-c, --count" flag: parsing "99999999999999999999": value out of range)"},
        {{"--parallel=maybe"},
         R"(invalid argument "maybe" for "--parallel" flag: parsing "maybe": invalid syntax)"},
        {{"---x"}, "bad flag syntax: ---x"},
        {{"--=x"}, "bad flag syntax: --=x"},
        {{"--", "--bogus"}, ""},
        {{"-"}, ""},
    };
    for (const auto& c : cases) {
        auto r = parseFlags(leaf, c.args);
        // The cases without an error are -- followed by --bogus, where the first word ends the
        // options and the second is not looked up, and a lone dash.
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << c.args[0];
        } else {
            // ASSERT leaves the test here, so error() is not reached on a result that holds a
            // value.
            ASSERT_FALSE(r.has_value()) << c.args[0];
            EXPECT_EQ(r.error().message(), c.error);
        }
    }
}

TEST(ParseFlags, AcceptsEveryForm) {
    Command root = testTree();
    link(root);
    const Command& leaf = root.children[0].children[0];
    // A long option takes its value after = or from the next word, a short one also from the
    // letters joined to it. In -av both letters are bool flags, -i=z drops the equals sign, and
    // 0x10 is read as 16.
    auto r =
        parseFlags(leaf, {"pos1", "--name=a", "-c", "0x10", "-av", "--input", "x", "-iy", "-i=z",
                          "--parallel=false", "--server", "S", "pos2", "--", "-n", "w"});
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(r->flags.get(kName), "a");
    EXPECT_EQ(r->flags.get(kCount), 16);
    EXPECT_TRUE(r->flags.get(kAll));
    EXPECT_TRUE(r->flags.get(kVerbose));
    // A list option adds a value each time it is given, in the order of the command line.
    EXPECT_EQ(r->flags.get(kInput), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_FALSE(r->flags.get(kParallel));
    EXPECT_EQ(r->flags.get(kServer), "S");
    // Arguments may stand between options, as pos2 does. The -- is dropped, and -n and w after it
    // are kept as plain words, which is why name is still a.
    EXPECT_EQ(r->positional, (std::vector<std::string>{"pos1", "pos2", "-n", "w"}));
}

TEST(ParseFlags, DefaultsHoldUntilSet) {
    Command root = testTree();
    link(root);
    const Command& leaf = root.children[0].children[0];
    auto r = parseFlags(leaf, {"-nvalue"});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->flags.get(kName), "value");
    EXPECT_EQ(r->flags.get(kCount), 3);
    EXPECT_TRUE(r->flags.get(kParallel));
    // get returns 3 whether the default holds or the user typed 3; changed tells the two apart.
    EXPECT_FALSE(r->flags.changed(kCount));
    EXPECT_TRUE(r->flags.changed(kName));
    // A separate word after a bool flag is an argument, not its value.
    auto p = parseFlags(leaf, {"--parallel", "false"});
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(p->flags.get(kParallel));
    EXPECT_EQ(p->positional, std::vector<std::string>{"false"});
}

// A handler that reads an option its command does not declare is a fault of the
// program: the first run of that command stops on it instead of reading an empty value.
TEST(ParseFlagsDeathTest, ReadingAnUndeclaredOptionStopsTheRun) {
    Command root = testTree();
    link(root);
    auto r = parseFlags(root.children[0].children[0], {});
    ASSERT_TRUE(r.has_value());
    // A declared option that was not given reads as empty, so the death below comes from the
    // missing declaration and not from the missing value.
    EXPECT_EQ(r->flags.get(kServer), "");
    constexpr Opt<std::string> kUndeclared{"nmae", "a misspelt name"};
    // The statement runs in a child process, so the test itself goes on, and the text is matched
    // as a regular expression against what the child printed.
    EXPECT_DEATH(r->flags.get(kUndeclared), "option --nmae is read but not declared");
}

TEST(ParseInt, TakesTheUsualBasePrefixes) {
    // The prefix sets the base, and a bare leading 0 means octal: 0x1f is 1 * 16 + 15 = 31 and 017
    // is 1 * 8 + 7 = 15. An underscore may stand between digits or right after a prefix. The size
    // of the smallest value is one more than INT64_MAX, so it cannot be read as a positive int64_t
    // and then negated.
    const struct {
        std::string in;
        int64_t want;
    } good[] = {{"0", 0},
                {"42", 42},
                {"-7", -7},
                {"+7", 7},
                {"0x1f", 31},
                {"0X1F", 31},
                {"0o17", 15},
                {"017", 15},
                {"0b101", 5},
                {"1_000", 1000},
                {"0x_ff", 255},
                {"9223372036854775807", INT64_MAX},
                {"-9223372036854775808", INT64_MIN}};
    for (const auto& c : good) {
        auto r = parseInt(c.in);
        ASSERT_TRUE(r.has_value()) << c.in;
        EXPECT_EQ(*r, c.want) << c.in;
    }
    // 08 fails because the leading 0 makes it octal and 8 is no octal digit. Underscores may not
    // be doubled, first or last, and a leading space is not trimmed.
    for (const std::string bad : {"", "-", "abc", "1.5", "0x", "08", "1__0", "_1", "1_", " 1"}) {
        EXPECT_FALSE(parseInt(bad).has_value()) << bad;
    }
    // One above INT64_MAX is well formed, so it must be reported as out of range and not as bad
    // syntax.
    EXPECT_EQ(parseInt("9223372036854775808").error().message(),
              R"(parsing "9223372036854775808": value out of range)");
}

TEST(FindCommand, FollowsNamesAndAliasesAcrossOptions) {
    Command root = testTree();
    link(root);
    // The root knows that --server takes a value, so the first grp is that value and stays in
    // rest. The alias group then leads to grp, and the names that were followed drop out of rest.
    auto f = findCommand(root, {"--server", "grp", "group", "leaf", "x"});
    // Addresses are compared: the result must be the node in the tree, not a copy of it.
    EXPECT_EQ(f.command, &root.children[0].children[0]);
    EXPECT_EQ(f.rest, (std::vector<std::string>{"--server", "grp", "x"}));

    // An option the command found so far does not know is taken to carry a value,
    // so that a subcommand's own options may come before its name.
    f = findCommand(root, {"--name", "v", "group", "leaf", "-a", "x"});
    EXPECT_EQ(f.command->name(), "leaf");
    EXPECT_EQ(f.calledAs, "leaf");
    EXPECT_EQ(f.rest, (std::vector<std::string>{"--name", "v", "-a", "x"}));
    // grp does not know -a, so leaf is taken as its value and the walk ends at grp, although -a is
    // a bool flag of leaf.
    f = findCommand(root, {"group", "-a", "leaf"});
    EXPECT_EQ(f.command->name(), "grp");

    // Words after -- are not taken as command names, so the search stays at the root.
    f = findCommand(root, {"--", "grp"});
    EXPECT_EQ(f.command, &root);
}

TEST(Usage, AlignsFlagHelpThreeSpacesAfterTheLongestEntry) {
    Command root = testTree();
    link(root);
    const Command& leaf = root.children[0].children[0];
    // Each section is aligned by its own longest entry, --input stringArray in the first and
    // --config string in the second. Entries are sorted by long name, bool flags show no type, and
    // an entry without a short letter is indented to keep the long names in line.
    EXPECT_EQ(usageText(leaf),
              "Usage:\n"
              "  app grp leaf <id> [flags]\n"
              "\n"
              "Flags:\n"
              "  -a, --all                 all of them\n"
              "  -c, --count int           how many (default 3)\n"
              "  -h, --help                help for leaf\n"
              "  -i, --input stringArray   inputs\n"
              "  -n, --name string         a name\n"
              "      --parallel            in parallel (default true)\n"
              "  -v, --verbose             talk\n"
              "\n"
              "Global Flags:\n"
              "      --config string   config file\n"
              "      --server string   server URL\n");
}

TEST(Suggestions, ByEditDistanceOrPrefixIgnoringCase) {
    Command root = testTree();
    root.children.push_back(
        Command{.use = "groups", .run = [](Context&) -> Result<> { return {}; }});
    link(root);
    // Case is ignored, so grp is an exact match; groups is three insertions away and is not
    // offered.
    EXPECT_EQ(suggestionBlock(root, "GRP"), "\n\nDid you mean this?\n\tgrp\n");
    // gr begins both names. They come out in alphabetical order, though grp was added to the tree
    // first.
    EXPECT_EQ(suggestionBlock(root, "gr"), "\n\nDid you mean this?\n\tgroups\n\tgrp\n");
    EXPECT_EQ(suggestionBlock(root, "zzzzzz"), "");
}

}  // namespace
}  // namespace orvex::cli
