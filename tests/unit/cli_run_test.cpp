#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/run.hpp"

namespace orvex::cli {
namespace {

// The program behind the test tree: records the steps the shell takes.
struct Recorder : App {
    bool loggedIn = false;
    std::vector<std::string> steps;
};

Recorder& recorder(const Context& ctx) { return static_cast<Recorder&>(ctx.app); }

Result<> step(Context& ctx, const char* name) {
    recorder(ctx).steps.emplace_back(name);
    return {};
}

Command testTree() {
    return Command{
        .use = "app",
        .preRun = [](Context& ctx) { return step(ctx, "pre"); },
        .accountCheck = [](Context& ctx) -> Result<> {
            step(ctx, "account");
            if (!recorder(ctx).loggedIn) return fail("no account");
            return {};
        },
        .children =
            {
                Command{
                    .use = "locked <id>",
                    .args = ArgRule::exactly(1),
                    .flags = {Opt<std::string>{"name", "a name"}.required()},
                    .needsAccount = true,
                    .run = [](Context& ctx) { return step(ctx, "run"); },
                },
                Command{
                    .use = "open",
                    .run = [](Context& ctx) { return step(ctx, "run"); },
                },
                Command{
                    .use = "plain",
                    .run = [](Context& ctx) { return step(ctx, "run"); },
                    .skipsPreRun = true,
                },
                Command{
                    .use = "outcome",
                    .run = [](Context&) -> Result<> {
                        return fail(Error("kept going").wrap("stopped").withExitStatus(124));
                    },
                },
                Command{
                    .use = "raw",
                    .needsAccount = true,
                    .run = [](Context& ctx) { return step(ctx, "run"); },
                    .passesFlagsThrough = true,
                },
            },
    };
}

// The argument rule, the pre-run step, the required flags, then the account check, and
// the handler last; a command that needs no account never meets the check, and one that
// skips the pre-run step never meets that.
TEST(Execute, ChecksTheAccountAfterRequiredFlagsAndBeforeTheHandler) {
    const struct {
        std::vector<std::string> line;
        bool loggedIn;
        std::vector<std::string> steps;
        std::string error;  // empty: the run succeeds
    } cases[] = {
        {{"locked"}, false, {}, "accepts 1 arg(s), received 0"},
        {{"locked", "x"}, false, {"pre"}, "required flag(s) \"name\" not set"},
        {{"locked", "x", "--name", "n"}, false, {"pre", "account"}, "no account"},
        {{"locked", "x", "--name", "n"}, true, {"pre", "account", "run"}, ""},
        {{"locked", "--help"}, false, {}, ""},
        {{"open"}, false, {"pre", "run"}, ""},
        {{"plain"}, false, {"run"}, ""},
        {{"raw", "--help"}, false, {"pre"}, ""},
        {{"raw", "-h", "x"}, false, {"pre"}, ""},
        {{"raw", "x", "--help"}, false, {"pre", "account"}, "no account"},
        {{"raw", "x"}, true, {"pre", "account", "run"}, ""},
    };
    Command root = testTree();
    link(root);
    for (const auto& c : cases) {
        Recorder app;
        app.loggedIn = c.loggedIn;
        std::ostringstream out, err;
        std::istringstream in;
        auto r = execute(root, c.line, app, out, err, in);
        const std::string what = c.line[0] + " " + c.line.back();
        EXPECT_EQ(app.steps, c.steps) << what;
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << what;
        } else {
            ASSERT_FALSE(r.has_value()) << what;
            EXPECT_EQ(r.error().message(), c.error) << what;
        }
    }
}

// A handler's error with an exit status of its own keeps it through its wraps and is left
// to the program to print, without the usage; an ordinary error shows the usage.
TEST(Execute, ShowsTheUsageOnlyForErrorsThatEndWithStatusOne) {
    Command root = testTree();
    link(root);
    Recorder app;
    std::ostringstream out, err;
    std::istringstream in;
    auto r = execute(root, {"outcome"}, app, out, err, in);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().exitStatus(), 124);
    EXPECT_EQ(r.error().wrap("more").exitStatus(), 124);
    EXPECT_EQ(r.error().message(), "stopped: kept going");
    EXPECT_EQ(err.str(), "");
    std::ostringstream err2;
    r = execute(root, {"locked"}, app, out, err2, in);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().exitStatus(), 1);
    EXPECT_NE(err2.str().find("Usage:"), std::string::npos);
}

}  // namespace
}  // namespace orvex::cli
