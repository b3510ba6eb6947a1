/*
 * Checks the shell completion scripts that completionScript builds from a shell name, a program
 * name and a switch for descriptions. The scripts are only searched as text and are not run by a
 * shell, so a change in quoting or layout shows up here as a missing piece of text. The general
 * tests go through one shared list of shells, and the last test pins exact fragments for program
 * names that are not identifiers.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/complete.hpp"

namespace orvex::cli {
namespace {

const char* const kShells[] = {"bash", "zsh", "fish", "powershell"};

TEST(CompletionScript, FillsEveryMark) {
    // Marks must be made of capitals alone for this pattern to see them.
    const std::regex mark("@[A-Z]+@");
    for (const char* shell : kShells) {
        for (bool descriptions : {true, false}) {
            const std::string script = completionScript(shell, "orvex", descriptions);
            EXPECT_FALSE(script.empty()) << shell;
            EXPECT_FALSE(std::regex_search(script, mark)) << shell;
        }
    }
}

TEST(CompletionScript, UnknownShellHasNoScript) {
    EXPECT_EQ(completionScript("tcsh", "orvex", true), "");
    EXPECT_EQ(completionScript("", "orvex", true), "");
}

TEST(CompletionScript, AsksTheHiddenCommandThatMatchesDescriptions) {
    for (const char* shell : kShells) {
        const std::string with = completionScript(shell, "orvex", true);
        const std::string without = completionScript(shell, "orvex", false);
        EXPECT_NE(with.find(" __complete "), std::string::npos) << shell;
        EXPECT_EQ(with.find("__completeNoDesc"), std::string::npos) << shell;
        EXPECT_NE(without.find(" __completeNoDesc "), std::string::npos) << shell;
        // The closing space matters: __completeNoDesc begins with __complete, so a search without
        // it would hit the longer name too.
        EXPECT_EQ(without.find("__complete "), std::string::npos) << shell;
    }
}

// Function names are identifiers whatever the program is called; the program's name
// itself is quoted where a shell needs it.
TEST(CompletionScript, NamesFromTheProgram) {
    // In function names my-tool turns into my_tool and it's into it_s. The quoted name follows
    // each shell's own rule for an apostrophe: '\'' in bash and zsh, \' in fish, and a doubled ''
    // in PowerShell.
    const struct {
        const char* shell;
        const char* program;
        std::vector<std::string> want;
    } cases[] = {
        {"bash", "my-tool", {"-F __my_tool_complete my-tool\n", "$(my-tool __complete "}},
        {"zsh", "my-tool", {"#compdef my-tool\n", "\n_my_tool() {", "compdef _my_tool my-tool\n"}},
        {"fish", "my-tool", {"-c my-tool -f -a '(__my_tool_complete)'\n", "(my-tool __complete "}},
        {"powershell", "my-tool", {"-CommandName 'my-tool' ", "& 'my-tool' __complete "}},
        {"bash", "it's", {"-F __it_s_complete 'it'\\''s'\n", "$('it'\\''s' __complete "}},
        {"zsh", "it's", {"compdef _it_s 'it'\\''s'\n", "== _'it'\\''s' ]]"}},
        {"fish", "it's", {"complete -c 'it\\'s' -f -a '(__it_s_complete)'\n"}},
        {"powershell", "it's", {"-CommandName 'it''s' "}},
    };
    for (const auto& c : cases) {
        const std::string script = completionScript(c.shell, c.program, true);
        for (const std::string& want : c.want) {
            EXPECT_NE(script.find(want), std::string::npos)
                << c.shell << ", " << c.program << ": " << want;
        }
    }
}

}  // namespace
}  // namespace orvex::cli
