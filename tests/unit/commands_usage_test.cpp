#include <sstream>

#include <gtest/gtest.h>

#include "commands/usage.hpp"
#include "support/client_test_env.hpp"
#include "support/command_bed.hpp"
#include "support/stub_service.hpp"
#include "text/rfc3339.hpp"

namespace orvex::commands {
namespace {

using client::ListUsageResponse;
using client::UsageRecordResponse;
using testsupport::messageOf;
using testsupport::StubService;

text::UnixTime at(const char* rfc3339) { return text::parseRFC3339(rfc3339)->unix(); }

UsageRecordResponse running(std::string vm, std::string start) {
    return {.VMID = std::move(vm), .TierID = "nano", .StartTime = std::move(start), .OCUs = 9};
}

std::string report(const ListUsageResponse& usage, const char* now) {
    std::ostringstream out;
    printUsageReport(usage, at(now), out);
    return out.str();
}

TEST(UsageReport, RunningVMsAreTimedUpToNow) {
    const ListUsageResponse usage{
        .Records =
            std::vector<UsageRecordResponse>{
                running("vm-45m", "2026-01-15T10:00:00Z"),
                running("vm-offset", "2026-01-15T06:00:00-05:00"),  // 11:00 UTC, after now
                running("vm-skew", "2026-01-15T10:50:00Z"),         // five minutes ahead
                running("vm-frac", "2026-01-15T10:44:00.5Z"),       // 59.5 seconds
            },
        .Count = 4,
        .TotalOCUs = 0.125,
    };
    EXPECT_EQ(report(usage, "2026-01-15T10:45:00Z"),
              "Running VMs:\n"
              "VM ID      TIER  START             DURATION        OCUs\n"
              "vm-45m     nano  2026-01-15 10:00  45m (running)   -\n"
              "vm-offset  nano  2026-01-15 06:00  -15m (running)  -\n"
              "vm-skew    nano  2026-01-15 10:50  -5m (running)   -\n"
              "vm-frac    nano  2026-01-15 10:44  0m (running)    -\n"
              "\n"
              "Total: 4 record(s), 0.12 OCUs consumed\n");
}

TEST(UsageReport, CompletedAndEmpty) {
    const ListUsageResponse none{.Records = std::vector<UsageRecordResponse>{}};
    EXPECT_EQ(report(none, "2026-01-01T00:00:00Z"), "No usage records found.\n");
    EXPECT_EQ(report(ListUsageResponse{}, "2026-01-01T00:00:00Z"), "No usage records found.\n");

    const ListUsageResponse usage{
        .Records = std::vector<UsageRecordResponse>{{
            .VMID = "vm-1",
            .TierID = "dev",
            .StartTime = "2026-01-15T09:05:59.999Z",
            .EndTime = "2026-01-16T10:06:00Z",
            .OCUs = 2.675,
        }},
        .Count = 7,
        .TotalOCUs = 1e21,
    };
    EXPECT_EQ(report(usage, "2000-01-01T00:00:00Z"),
              "Completed Usage History:\n"
              "VM ID  TIER  START             DURATION  OCUs\n"
              "vm-1   dev   2026-01-15 09:05  25h0m     2.67\n"
              "\n"
              "Total: 7 record(s), 1000000000000000000000.00 OCUs consumed\n");
}

class UsageDates : public ::testing::Test {
protected:
    // The message, the output and the requests of one run.
    struct Run {
        std::string error;
        std::string out;
        std::vector<std::string> targets;
    };

    // The service expects the one request to `expected`, when given, and answers 404.
    Run run(const std::string& since, const std::string& until, const char* expected = nullptr) {
        StubService stub;
        if (expected != nullptr) {
            stub.expect("GET", expected).reply(404, "");
        }
        testsupport::CommandBed bed(stub);
        bed.config = {.ServerURL = StubService::kURL, .APIKey = "key-1"};
        const Result<> r =
            executeUsageList(bed.services(), UsageOptions{.since = since, .until = until});
        Run result{messageOf(r), bed.out.str(), {}};
        for (const auto& request : stub.requests()) {
            result.targets.push_back(request.target);
        }
        return result;
    }
};

// A good date goes out exactly as typed; the service's 404 shows the request was made.
TEST_F(UsageDates, RealCalendarDatesAreSentAsTyped) {
    const struct {
        const char* since;
        const char* until;
        const char* target;
    } cases[] = {
        {"2024-02-29", "", "/v1/me/usage?since=2024-02-29"},
        {"2000-02-29", "2000-12-31", "/v1/me/usage?since=2000-02-29&until=2000-12-31"},
        {"", "2026-01-31", "/v1/me/usage?until=2026-01-31"},
        {"", "", "/v1/me/usage"},
        {"2026-02-01", "2026-01-01", "/v1/me/usage?since=2026-02-01&until=2026-01-01"},
    };
    for (const auto& c : cases) {
        const Run r = run(c.since, c.until, c.target);
        EXPECT_EQ(r.targets, std::vector<std::string>{c.target});
    }
}

// Anything else is refused before a request, --since first.
TEST_F(UsageDates, OthersAreRefusedBeforeAnyRequest) {
    const struct {
        const char* since;
        const char* until;
        const char* flag;
        const char* quoted;
    } cases[] = {
        {"2025-02-29", "", "since", R"("2025-02-29")"},
        {"1900-02-29", "", "since", R"("1900-02-29")"},
        {"2026-1-5", "", "since", R"("2026-1-5")"},
        {"2026/01/05", "", "since", R"("2026/01/05")"},
        {"2026-02-30", "", "since", R"("2026-02-30")"},
        {"2026-04-31", "", "since", R"("2026-04-31")"},
        {"2026-13-01", "", "since", R"("2026-13-01")"},
        {"2026-00-10", "", "since", R"("2026-00-10")"},
        {"2026-01-00", "", "since", R"("2026-01-00")"},
        {"2026-01-05T00:00", "", "since", R"("2026-01-05T00:00")"},
        {" 2026-01-05", "", "since", R"(" 2026-01-05")"},
        {"2026-01-05 ", "", "since", R"("2026-01-05 ")"},
        {"+026-01-05", "", "since", R"("+026-01-05")"},
        {"bad", "bad", "since", R"("bad")"},
        {"2026-01-31", "2026-02-29", "until", R"("2026-02-29")"},
        {"2026-01-31", "2026\n01-01", "until", R"("2026\n01-01")"},
    };
    for (const auto& c : cases) {
        const Run r = run(c.since, c.until);
        EXPECT_EQ(r.error, std::string("invalid date format for --") + c.flag + ": " + c.quoted +
                               " (expected YYYY-MM-DD)");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.targets.empty()) << c.since << " " << c.until;
    }
}

}  // namespace
}  // namespace orvex::commands
