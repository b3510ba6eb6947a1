/*
 * Reports VM usage over an optional range of dates. The handler gathers the flags into options;
 * the dates are checked, one request fetches the records, and the reply is written either as JSON
 * or as a text report. The report splits the records by whether they have an end time and gives
 * each non-empty group its own table, followed by one line of totals. The current time is passed
 * into the report rather than read there, so the same reply and time give the same durations.
 */
#include <ostream>
#include <vector>

#include "client/client.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "commands/usage.hpp"
#include "text/calendar.hpp"
#include "text/duration.hpp"
#include "text/numbers.hpp"
#include "text/quote.hpp"
#include "text/rfc3339.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

const char* const kUsageLong =
    "Display VM usage history including OCUs (Orvex Compute Units) consumed.\n"
    "\n"
    "Shows both running VMs (currently consuming resources) and completed\n"
    "usage records with duration and OCU calculations.\n"
    "\n"
    "Examples:\n"
    "  orvex usage                              # Show all usage\n"
    "  orvex usage --since=2026-01-01           # Since date\n"
    "  orvex usage --until=2026-01-31           # Until date\n"
    "  orvex usage --since=2026-01-01 --until=2026-01-31\n"
    "  orvex usage --json                       # JSON output for scripting";

// Shared by both tables, so the rows of each must supply five cells in this order.
const char* const kUsageHeader = "VM ID\tTIER\tSTART\tDURATION\tOCUs\n";

using Record = client::UsageRecordResponse;

// An empty value passes, since it stands for a bound that was not given. The flag's name comes
// without its dashes, which the message adds.
Result<> checkDate(const std::string& flag, const std::string& value) {
    if (value.empty() || text::isCalendarDate(value)) {
        return {};
    }
    return fail("invalid date format for --" + flag + ": " + text::quote(value) +
                " (expected YYYY-MM-DD)");
}

// An unreadable timestamp stands as the zero time (0001-01-01 00:00 UTC) rather than
// failing the report; the durations it gives saturate.
text::Timestamp timestampOr0(const std::string& s) {
    return text::parseRFC3339(s).value_or(text::Timestamp{});
}

void printRunning(std::ostream& out, const std::vector<const Record*>& records,
                  text::UnixTime now) {
    out << "Running VMs:\n";
    text::Table table(out);
    table.write(kUsageHeader);
    for (const Record* r : records) {
        const text::Timestamp start = timestampOr0(r->StartTime);
        // A running VM has no end time, so its duration runs up to now: started at 10:00 and
        // listed at 11:30, it shows an hour and a half. Its OCU cell holds a dash instead of a
        // figure.
        const std::string duration = text::formatDuration(text::nanosBetween(start.unix(), now));
        table.row(
            {r->VMID, r->TierID, text::formatDateHourMinute(start), duration + " (running)", "-"});
    }
    table.flush();
    out << "\n";
}

void printCompleted(std::ostream& out, const std::vector<const Record*>& records) {
    out << "Completed Usage History:\n";
    text::Table table(out);
    table.write(kUsageHeader);
    for (const Record* r : records) {
        const text::Timestamp start = timestampOr0(r->StartTime);
        const text::Timestamp end = timestampOr0(r->EndTime.value_or(""));
        const std::string duration =
            text::formatDuration(text::nanosBetween(start.unix(), end.unix()));
        table.row({r->VMID, r->TierID, text::formatDateHourMinute(start), duration,
                   text::formatFixed2(r->OCUs)});
    }
    table.flush();
    out << "\n";
}

constexpr cli::Opt<std::string> kSince{"since", "Filter usage from date (YYYY-MM-DD)"};
constexpr cli::Opt<std::string> kUntil{"until", "Filter usage until date (YYYY-MM-DD)"};
constexpr cli::Opt<bool> kJSON{"json", "Output in JSON format"};

Result<> runUsage(cli::Context& ctx) {
    return executeUsageList(services(ctx), UsageOptions{
                                               .since = ctx.flags.get(kSince),
                                               .until = ctx.flags.get(kUntil),
                                               .json = ctx.flags.get(kJSON),
                                           });
}

}  // namespace

void printUsageReport(const client::ListUsageResponse& usage, text::UnixTime now,
                      std::ostream& out) {
    if (usage.Records.empty()) {
        out << "No usage records found.\n";
        return;
    }
    // These hold pointers into usage.Records, so no record is copied; they stay valid because the
    // reply is const here and outlives both vectors.
    std::vector<const Record*> running;
    std::vector<const Record*> completed;
    // The presence of an end time alone decides the group, and within each group the records keep
    // the order of the reply.
    for (const Record& r : usage.Records) {
        (r.EndTime ? completed : running).push_back(&r);
    }
    if (!running.empty()) {
        printRunning(out, running, now);
    }
    if (!completed.empty()) {
        printCompleted(out, completed);
    }
    // The service's figures, not sums of the rows.
    out << "Total: " << usage.Count << " record(s), " << text::formatFixed2(usage.TotalOCUs)
        << " OCUs consumed\n";
}

// Both dates are checked before the client is made, so a malformed one ends the command without a
// request. With two bad dates only the one for --since is reported.
Result<> executeUsageList(const Services& s, const UsageOptions& options) {
    if (auto ok = checkDate("since", options.since); !ok) {
        return ok;
    }
    if (auto ok = checkDate("until", options.until); !ok) {
        return ok;
    }
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto usage = c.ListUsage(options.since, options.until);
    if (!usage) {
        return fail(usage.error().wrap("list usage"));
    }
    // The JSON is the reply itself: it has no computed durations and no split into running and
    // completed.
    if (options.json) {
        return printJSON(out, *usage);
    }
    // The clock is read once, after the reply has arrived, so all running VMs are timed to the
    // same moment.
    printUsageReport(*usage, text::UnixTime::now(), out);
    return {};
}

cli::Command usageCommand() {
    return cli::Command{
        .use = "usage",
        .shortHelp = "Show VM usage history and OCUs consumed",
        .longHelp = kUsageLong,
        .flags =
            {
                kSince,
                kUntil,
                kJSON,
            },
        .needsAccount = true,
        .run = runUsage,
    };
}

}  // namespace orvex::commands
