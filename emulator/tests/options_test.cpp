#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.hpp"

namespace orvex::emulator {
namespace {

std::string parse(std::vector<std::string> args, Options& options) {
    args.insert(args.begin(), "orvex-emulator");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return parseOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(Options, LimitsHaveDefaultsAndTakeWholeNumbers) {
    Options defaults;
    ASSERT_EQ(parse({"--http"}, defaults), "");
    EXPECT_EQ(defaults.requestTimeoutSeconds, 30);
    EXPECT_EQ(defaults.connectionsPerClient, 32);
    EXPECT_EQ(defaults.loginFailures, 5);
    EXPECT_EQ(defaults.jobOutputMiB, 16);

    Options set;
    ASSERT_EQ(parse({"--http", "--request-timeout", "2", "--max-client-connections=3",
                     "--max-login-failures", "4", "--max-job-output", "5"},
                    set),
              "");
    EXPECT_EQ(set.requestTimeoutSeconds, 2);
    EXPECT_EQ(set.connectionsPerClient, 3);
    EXPECT_EQ(set.loginFailures, 4);
    EXPECT_EQ(set.jobOutputMiB, 5);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c : {
             Case{{"--request-timeout", "0"},
                  "--request-timeout wants a whole number from 1 to 3600, got 0"},
             Case{{"--request-timeout", "3601"},
                  "--request-timeout wants a whole number from 1 to 3600, got 3601"},
             Case{{"--max-client-connections", "-1"},
                  "--max-client-connections wants a whole number from 1 to 100000, got -1"},
             Case{{"--max-login-failures", "five"},
                  "--max-login-failures wants a whole number from 1 to 1000, got five"},
             Case{{"--max-job-output="},
                  "--max-job-output wants a whole number from 1 to 4096, got "},
             Case{{"--max-job-output"}, "--max-job-output needs a value"},
         }) {
        Options options;
        std::vector<std::string> args{"--http"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(parse(args, options), c.error) << c.args[0];
    }
}

TEST(Options, TimingsTakeDurationsAndZero) {
    Options defaults;
    ASSERT_EQ(parse({"--http"}, defaults), "");
    EXPECT_EQ(defaults.swarmPendingMs, 2000);
    EXPECT_EQ(defaults.taskTimeMs, 1000);

    struct Case {
        const char* text;
        std::int64_t ms;
    };
    for (const Case& c : {Case{"0", 0}, Case{"0s", 0}, Case{"500ms", 500}, Case{"1.5s", 1500},
                          Case{"2s", 2000}, Case{"1m30s", 90000}, Case{"1h", 3600000}}) {
        Options options;
        ASSERT_EQ(
            parse({"--http", "--swarm-pending-time", c.text, "--task-time=" + std::string(c.text)},
                  options),
            "")
            << c.text;
        EXPECT_EQ(options.swarmPendingMs, c.ms) << c.text;
        EXPECT_EQ(options.taskTimeMs, c.ms) << c.text;
    }
    for (const char* text : {"", "2", "-1s", "2x", "s", "1.2.3s", "1h1s", "2 s"}) {
        Options options;
        EXPECT_EQ(
            parse({"--http", "--task-time", text}, options),
            std::string("--task-time wants a duration from 0 to 1h, such as 2s or 500ms, got ") +
                text);
    }
    Options missing;
    EXPECT_EQ(parse({"--http", "--swarm-pending-time"}, missing),
              "--swarm-pending-time needs a value");
}

}  // namespace
}  // namespace orvex::emulator
