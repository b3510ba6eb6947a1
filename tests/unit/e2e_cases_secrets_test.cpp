#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_file.hpp"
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

// Every case of the areas, read by the runner's own reader.
std::vector<e2e::Case> readCases(const fs::path& dir) {
    std::vector<e2e::Case> cases;
    for (const auto& entry : fs::directory_iterator(dir)) {
        auto c = e2e::readCase(entry.path().string());
        EXPECT_TRUE(c) << c.error();
        if (c) {
            cases.push_back(std::move(*c));
        }
    }
    return cases;
}

void addSecret(std::set<std::string>& secrets, std::string_view value) {
    std::string_view v = text::trimSpace(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = text::trimSpace(v.substr(1, v.size() - 2));
    }
    if (v.size() >= kShortest) {
        secrets.insert(std::string(v));
    }
}

std::set<std::string> secretsOf(const e2e::Case& c) {
    std::set<std::string> secrets{"s3cret"};
    const std::vector<std::string>& args = c.args;
    for (size_t i = 0; i < args.size(); ++i) {
        for (const std::string flag : {"--password", "--api-key"}) {
            if (args[i] == flag && i + 1 < args.size()) {
                addSecret(secrets, args[i + 1]);
            } else if (args[i].starts_with(flag + "=")) {
                addSecret(secrets, args[i].substr(flag.size() + 1));
            }
        }
    }
    for (const e2e::Block* file : c.blocksOf("file")) {
        std::istringstream lines(file->body);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.starts_with("api_key: ")) {
                addSecret(secrets, line.substr(9));
            }
        }
    }
    return secrets;
}

TEST(AccountSecrets, NoCaseShowsAPasswordOrAKey) {
    size_t checked = 0;
    for (const char* area : kAreas) {
        const fs::path dir = casesDir() / area;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const e2e::Case& c : readCases(dir)) {
            const std::set<std::string> secrets = secretsOf(c);
            for (const char* output : {"stdout", "stderr", "tty-echo"}) {
                const e2e::Block* b = c.blockOf(output);
                if (b == nullptr) {
                    continue;
                }
                for (const std::string& secret : secrets) {
                    EXPECT_EQ(b->body.find(secret), std::string::npos)
                        << c.path << ": " << output << " shows " << secret;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50u) << "the cases were found";
}

TEST(AccountSecrets, WordsSplitLikeTheCaseRunner) {
    EXPECT_EQ(e2e::splitWords(R"(login --api-key " k 1 " '--password=a b' x)"),
              (std::vector<std::string>{"login", "--api-key", " k 1 ", "--password=a b", "x"}));
}

}  // namespace
}  // namespace orvex
