#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/parse.hpp"
#include "commands/json_flag.hpp"
#include "commands/root.hpp"

namespace orvex::commands {
namespace {

// Every command that prints a record the service returned can write it as JSON instead.
const std::set<std::string> kWritesJSON = {
    "orvex balance",
    "orvex usage",
    "orvex swarm list",
    "orvex swarm show",
    "orvex swarm job",
    "orvex vm list",
    "orvex list",
    "orvex vm show",
    "orvex vm spawn",
    "orvex vm freeze",
    "orvex vm thaw",
    "orvex show",
    "orvex projects list",
    "orvex projects create",
    "orvex keys list",
    "orvex keys create",
    "orvex ssh-key list",
    "orvex ssh-key add",
    "orvex blueprints list",
    "orvex blueprints show",
    "orvex tiers list",
    "orvex tiers show",
    "orvex swarm spawn",
    "orvex swarm destroy",
    "orvex swarm run",
    "orvex swarm scatter",
};

// The two that had the flag first keep the words they were given.
const std::set<std::string> kOlderUsage = {"orvex balance", "orvex usage"};

// Their words after the command's own all reach their handler (ssh's are ssh's).
const std::set<std::string> kHandOnEveryWord = {"orvex ssh", "orvex __complete"};

void collectRunnable(const cli::Command& c, std::vector<const cli::Command*>& out) {
    if (c.run != nullptr) out.push_back(&c);
    for (const cli::Command& child : c.children) collectRunnable(child, out);
}

// The words after "orvex" that name the command.
std::vector<std::string> wordsOf(const cli::Command& c) {
    std::vector<std::string> words;
    for (const cli::Command* at = &c; at->parent != nullptr; at = at->parent) {
        words.insert(words.begin(), at->name());
    }
    return words;
}

// A line naming each command with --json, parsed as the shell parses it: the commands that
// write a record take it as the one option "Output as JSON", every other one refuses it
// as an unknown flag.
TEST(JSONFlag, ExactlyTheCommandsThatWriteARecordAcceptIt) {
    cli::Command root = rootCommand();
    cli::link(root);
    std::vector<const cli::Command*> runnable;
    collectRunnable(root, runnable);
    std::set<std::string> seen;
    for (const cli::Command* c : runnable) {
        const std::string path = c->path();
        seen.insert(path);
        if (kHandOnEveryWord.contains(path)) {
            EXPECT_EQ(c->findFlag("json"), nullptr) << path;
            continue;
        }
        std::vector<std::string> line = wordsOf(*c);
        line.emplace_back("--json");
        const cli::Found found = cli::findCommand(root, line);
        EXPECT_EQ(found.command, c) << path;
        const auto parsed = cli::parseFlags(*c, found.rest);
        if (!kWritesJSON.contains(path)) {
            EXPECT_EQ(parsed ? "" : parsed.error().message(), "unknown flag: --json") << path;
            continue;
        }
        EXPECT_TRUE(parsed && parsed->flags.get(kJSON))
            << path << ": " << (parsed ? "" : parsed.error().message());
        const cli::Flag* flag = c->findFlag("json");
        if (flag == nullptr) continue;
        EXPECT_EQ(flag->type, cli::FlagType::Bool) << path;
        EXPECT_EQ(flag->shorthand, 0) << path;
        EXPECT_EQ(flag->usage,
                  kOlderUsage.contains(path) ? "Output in JSON format" : "Output as JSON")
            << path;
    }
    // Every command named above is in the tree.
    for (const std::set<std::string>* named : {&kWritesJSON, &kOlderUsage, &kHandOnEveryWord}) {
        for (const std::string& path : *named) EXPECT_TRUE(seen.contains(path)) << path;
    }
}

}  // namespace
}  // namespace orvex::commands
