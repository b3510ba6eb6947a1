#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/complete.hpp"

namespace orvex::cli {
namespace {

// What the completers of the toy tree were asked, for the cases to look at.
struct Asked : App {
    std::vector<std::string> queries;
};

constexpr Opt<std::string> kColour{"colour", "a colour"};

// Records the query ("args|partial|--colour value") and offers a fixed set.
void fruit(const CompletionQuery& q, Offers& o) {
    std::string args;
    for (const auto& a : q.args) args += a + ",";
    static_cast<Asked&>(q.app).queries.push_back(args + "|" + q.partial + "|" +
                                                 q.flags.get(kColour));
    const std::pair<const char*, const char*> all[] = {
        {"apple", "red\tand\ngreen"},
        {"apricot", "orange \x1b[31mred\x1b[0m"},
        {"avocado", ""},
        {"bad\x1b[2Jid", "clears the screen"},
        {"tab\tid", "splits the reply"},
        {"two words", "not one word"},
        {"cut\xc3", "not UTF-8"},
        {"", "empty"},
        {"bl\xc3\xa5"
         "b\xc3\xa6r",
         "bl\xc3\xa5 \xc2\x9b"},  // UTF-8 value; a C1 control
        {"a-b_c.d:e@f+g/h=i", "inert marks"},
        // What a shell would parse: each is dropped.
        {"ap$(touch${IFS}x)", ""},
        {"ap`id`", ""},
        {"ap;id", ""},
        {"ap|id", ""},
        {"ap&id", ""},
        {"ap>x", ""},
        {"ap<x", ""},
        {"ap'x", ""},
        {"ap\"x", ""},
        {"ap\\x", ""},
        {"ap*", ""},
        {"ap?", ""},
        {"ap[x]", ""},
        {"ap{x,y}", ""},
        {"ap(x)", ""},
        {"ap!x", ""},
        {"ap#x", ""},
        {"ap~", ""},
        {"ap^x", ""},
        {"ap%x", ""},
        {"ap,x", ""},
        {"--apple", "an option"},
        {"=apple", "zsh expands it"},
    };
    for (const auto& [value, description] : all) o.add(value, description);
}

void shades(const CompletionQuery&, Offers& o) {
    o.add("red");
    o.add("rose", "pink");
}

Command toyTree() {
    return Command{
        .use = "app",
        .flags = {Opt<std::string>{"conf", "a file"}.path().persistent()},
        .children =
            {
                Command{
                    .use = "one <fruit>",
                    .args = ArgRule::exactly(1),
                    .flags = {kColour.completedBy(shades)},
                    .run = [](Context&) -> Result<> { return {}; },
                    .completeArgs = fruit,
                },
                Command{
                    .use = "many <fruit>...",
                    .args = ArgRule::atLeast(1),
                    .flags = {kColour},
                    .run = [](Context&) -> Result<> { return {}; },
                    .completeArgs = fruit,
                },
                Command{
                    .use = "put <fruit> <file>",
                    .args = ArgRule::exactly(2),
                    .flags = {kColour},
                    .run = [](Context&) -> Result<> { return {}; },
                    .completeArgs = fruit,
                    .pathArgsFrom = 1,
                },
                Command{
                    .use = "plain <word>",
                    .args = ArgRule::exactly(1),
                    .flags = {Opt<std::string>{"note", "any text"}},
                    .run = [](Context&) -> Result<> { return {}; },
                },
                Command{
                    .use = "raw [words...]",
                    .flags = {kColour},
                    .run = [](Context&) -> Result<> { return {}; },
                    .passesFlagsThrough = true,
                    .completeArgs = fruit,
                },
            },
    };
}

struct Case {
    std::vector<std::string> words;  // the last one is the word completed
    bool descriptions;
    std::string reply;
    std::vector<std::string> asked;  // the completer's queries
};

void check(const std::vector<Case>& cases) {
    Command root = toyTree();
    link(root);
    for (const Case& c : cases) {
        Asked app;
        const Completion how{.descriptions = c.descriptions, .app = app};
        std::string line;
        for (const auto& w : c.words) line += "[" + w + "]";
        EXPECT_EQ(completionReply(root, c.words, how), c.reply) << line;
        EXPECT_EQ(app.queries, c.asked) << line;
    }
}

// Candidates are filtered by the typed prefix; a value that a shell would not take
// literally as one word is dropped, the unprintable characters of a description become
// spaces, and without descriptions only the values remain.
TEST(CompletionReply, FiltersAndCleansWhatACompleterOffers) {
    check({
        {{"one", ""},
         true,
         "apple\tred and green\n"
         "apricot\torange  [31mred [0m\n"
         "avocado\n"
         "bl\xc3\xa5"
         "b\xc3\xa6r\tbl\xc3\xa5  \n"
         "a-b_c.d:e@f+g/h=i\tinert marks\n"
         ":4\n",
         {"||"}},
        {{"one", "ap"}, false, "apple\napricot\n:4\n", {"|ap|"}},
        {{"one", "zz"}, true, ":4\n", {"|zz|"}},
    });
}

// The completer sees the arguments before the word and the options given so far; the
// options' own values come from their own completer; only open positions are asked.
TEST(CompletionReply, AsksOnlyForPositionsThatExist) {
    check({
        {{"one", "--colour", "blue", "av"}, false, "avocado\n:4\n", {"|av|blue"}},
        {{"one", "apple", ""}, true, ":4\n", {}},
        {{"one", "--colour", "r"}, true, "red\nrose\tpink\n:4\n", {}},
        {{"many", "apple", "--colour", "x", "av"}, false, "avocado\n:4\n", {"apple,|av|x"}},
        {{"raw", "-v", "apple", "av"}, false, "avocado\n:4\n", {"-v,apple,|av|"}},
    });
}

// Files keep the shell's own file names (directive 0); every other argument or value,
// with or without a completer, gets no file names (4).
TEST(CompletionReply, OffersFileNamesOnlyWhereAFileIsExpected) {
    check({
        {{"put", "apple", ""}, true, ":0\n", {}},
        {{"put", "avocado", "x", ""}, true, ":4\n", {}},
        {{"--conf", ""}, true, ":0\n", {}},
        {{"plain", "--conf", ""}, true, ":0\n", {}},
        {{"plain", ""}, true, ":4\n", {}},
        {{"plain", "--note", ""}, true, ":4\n", {}},
    });
}

}  // namespace
}  // namespace orvex::cli
