#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/root.hpp"

namespace orvex::commands {
namespace {

// The words of a built command that a line can name it by.
std::vector<std::string> wordsOf(const cli::Command& c) {
    std::vector<std::string> words{c.name()};
    words.insert(words.end(), c.aliases.begin(), c.aliases.end());
    return words;
}

std::vector<std::string> wordsOf(const Group& g) {
    std::vector<std::string> words{std::string(g.name)};
    if (!g.alias.empty()) words.emplace_back(g.alias);
    return words;
}

// A row whose words differ from its builder's sends a line to the wrong group, or past
// the group that should answer it.
TEST(GroupTable, EveryRowNamesWhatItsBuilderBuilds) {
    const cli::Command root = rootCommand();
    ASSERT_GE(root.children.size(), groups().size());
    for (size_t i = 0; i < groups().size(); ++i) {
        EXPECT_EQ(wordsOf(groups()[i]), wordsOf(root.children[i])) << "row " << i;
    }
}

TEST(GroupTable, NoWordNamesTwoCommandsOfTheRoot) {
    const cli::Command root = rootCommand();
    std::set<std::string> seen;
    for (const cli::Command& c : root.children) {
        for (const std::string& w : wordsOf(c)) {
            EXPECT_TRUE(seen.insert(w).second) << "'" << w << "' names two commands";
        }
    }
    // The shell's own commands come on top of the table's.
    for (const char* builtin : {"help", "completion", "__complete"}) {
        EXPECT_TRUE(seen.contains(builtin)) << builtin;
    }
    EXPECT_EQ(root.children.size(), groups().size() + 3);
}

// A line that names a group, by name or alias and wherever the root's options stand,
// gets that group alone; any other line gets the whole tree.
TEST(GroupTable, ALineNamingAGroupBuildsThatGroupAlone) {
    for (const Group& g : groups()) {
        for (const std::string& word : wordsOf(g)) {
            for (const std::vector<std::string>& line : {std::vector<std::string>{word, "x"},
                                                         {"--server", "s", word},
                                                         {"--config=c", word}}) {
                const cli::Command root = rootCommandFor(line);
                ASSERT_EQ(root.children.size(), 1u) << word;
                EXPECT_EQ(root.children[0].name(), g.name) << word;
            }
        }
    }
    const size_t whole = rootCommand().children.size();
    for (const std::vector<std::string>& line : {std::vector<std::string>{},
                                                 {"help", "vm"},
                                                 {"completion", "bash"},
                                                 {"vn"},
                                                 {"--server", "vm"}}) {
        EXPECT_EQ(rootCommandFor(line).children.size(), whole) << (line.empty() ? "" : line[0]);
    }
}

void collectRunnable(const cli::Command& c, std::vector<const cli::Command*>& out) {
    if (c.run != nullptr) out.push_back(&c);
    for (const cli::Command& child : c.children) collectRunnable(child, out);
}

// Every command runs the login check first, but for those that get or give up a key,
// read the configuration, ask the public catalogue, or let the service refuse (balance).
TEST(GroupTable, EveryCommandNeedsAnAccountButTheFewThatCannot) {
    const std::set<std::string> withoutAccount = {
        "orvex version",         "orvex config show",
        "orvex config set",      "orvex config get",
        "orvex signup",          "orvex verify",
        "orvex reset-password",  "orvex reset-password-confirm",
        "orvex login",           "orvex logout",
        "orvex blueprints list", "orvex blueprints show",
        "orvex tiers list",      "orvex tiers show",
        "orvex balance",         "orvex help",
        "orvex completion bash", "orvex completion zsh",
        "orvex completion fish", "orvex completion powershell",
        "orvex __complete",
    };
    cli::Command root = rootCommand();
    cli::link(root);
    std::vector<const cli::Command*> runnable;
    collectRunnable(root, runnable);
    std::set<std::string> seenWithout;
    for (const cli::Command* c : runnable) {
        const std::string path = c->path();
        EXPECT_EQ(c->needsAccount, !withoutAccount.contains(path)) << path;
        if (!c->needsAccount) seenWithout.insert(path);
    }
    EXPECT_EQ(seenWithout, withoutAccount);
    EXPECT_NE(root.accountCheck, nullptr);
}

}  // namespace
}  // namespace orvex::commands
