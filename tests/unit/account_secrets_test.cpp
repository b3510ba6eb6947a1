/*
 * Searches the expected output of case files for the secrets those same files feed in. parseCase()
 * cuts a file into its argument line and named blocks, secretsOf() gathers values from the
 * arguments and the "file" blocks, and the first test looks for each of them in each output block.
 * Nothing is executed: only the text of the cases is compared.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/trim.hpp"

// Passwords and API keys must never reach the user's screen. The end-to-end cases of the
// account commands pin every byte the program prints; this test reads those cases and
// checks that no secret a case feeds in (a --password or --api-key value, a stored
// api_key, any input marked "s3cret") shows up in what the case expects on standard
// output, standard error or the terminal.
namespace orvex {
namespace {

namespace fs = std::filesystem;

const char* const kAreas[] = {"auth", "login", "logout", "keys", "projects"};
constexpr size_t kShortest = 6;  // shorter values would match by chance

fs::path casesDir() { return fs::path(ORVEX_TESTS_DIR) / "e2e" / "cases"; }

struct Case {
    std::string args;
    std::vector<std::pair<std::string, std::string>> blocks;  // header, text
};

Case parseCase(const fs::path& path) {
    Case c;
    std::ifstream in(path);
    std::string line;
    std::pair<std::string, std::string>* block = nullptr;
    while (std::getline(in, line)) {
        if (line.starts_with("-- ") && line.ends_with(" --")) {
            // Drops three characters at each end: "-- stdout --" has 12, so substr(3, 6) leaves
            // "stdout".
            c.blocks.emplace_back(line.substr(3, line.size() - 6), "");
            // Taken anew after each emplace_back, since growth of the vector may move the blocks
            // and leave an older pointer dangling.
            block = &c.blocks.back();
        } else if (block != nullptr) {
            block->second += line + "\n";
        } else if (line.starts_with("args: ")) {
            c.args = line.substr(6);
        }
    }
    return c;
}

// Shell-like words: blanks separate, quotes group and are removed.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty string still counts as a word; otherwise
    // the word after it would be taken for the value of the flag before it.
    bool inWord = false;
    char quote = 0;
    for (char ch : s) {
        if (quote != 0) {
            if (ch == quote) {
                quote = 0;
            } else {
                word += ch;
            }
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            inWord = true;
        } else if (ch == ' ') {
            if (inWord) {
                out.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord) {
        out.push_back(word);
    }
    return out;
}

// Reduces a value to its bare text before measuring it, so a stored "abcdef" in quotes is searched
// for without them, while " k 1 " shrinks to three characters and is left out as too short.
void addSecret(std::set<std::string>& secrets, std::string_view value) {
    std::string_view v = text::trimSpace(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = text::trimSpace(v.substr(1, v.size() - 2));
    }
    if (v.size() >= kShortest) {
        secrets.insert(std::string(v));
    }
}

std::set<std::string> secretsOf(const Case& c) {
    // The marker is in the set for each case, so output is searched for it even when no flag or
    // stored key is found.
    std::set<std::string> secrets{"s3cret"};
    const std::vector<std::string> args = words(c.args);
    for (size_t i = 0; i < args.size(); ++i) {
        for (const std::string flag : {"--password", "--api-key"}) {
            if (args[i] == flag && i + 1 < args.size()) {
                addSecret(secrets, args[i + 1]);
            } else if (args[i].starts_with(flag + "=")) {
                // The extra 1 skips the equals sign: "--password=a b" gives "a b".
                addSecret(secrets, args[i].substr(flag.size() + 1));
            }
        }
    }
    for (const auto& [header, text] : c.blocks) {
        if (!header.starts_with("file ")) {
            continue;
        }
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // The key must start its line, and the 9 is the length of "api_key: " with its blank.
            if (line.starts_with("api_key: ")) {
                addSecret(secrets, line.substr(9));
            }
        }
    }
    return secrets;
}

bool isOutput(const std::string& header) {
    return header == "stdout" || header == "stderr" || header == "tty-echo";
}

TEST(AccountSecrets, NoCaseShowsAPasswordOrAKey) {
    size_t checked = 0;
    for (const char* area : kAreas) {
        const fs::path dir = casesDir() / area;
        // A renamed or missing area stops the test here instead of silently dropping its cases.
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const Case c = parseCase(entry.path());
            const std::set<std::string> secrets = secretsOf(c);
            for (const auto& [header, text] : c.blocks) {
                if (!isOutput(header)) {
                    continue;
                }
                for (const std::string& secret : secrets) {
                    EXPECT_EQ(text.find(secret), std::string::npos)
                        << entry.path() << ": " << header << " shows " << secret;
                }
                ++checked;
            }
        }
    }
    // Counts output blocks, not files. Without this floor, a change in the header format that left
    // no block recognised would let the test pass having compared nothing.
    EXPECT_GT(checked, 50u) << "the cases were found";
}

// Pins what secretsOf() relies on: quoted blanks stay inside a word, and a quote may open before
// the flag name.
TEST(AccountSecrets, WordsSplitLikeTheCaseRunner) {
    EXPECT_EQ(words(R"(login --api-key " k 1 " '--password=a b' x)"),
              (std::vector<std::string>{"login", "--api-key", " k 1 ", "--password=a b", "x"}));
}

}  // namespace
}  // namespace orvex
