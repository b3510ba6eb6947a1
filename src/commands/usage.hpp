#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "client/records/catalogue.hpp"
#include "commands/services.hpp"
#include "text/unix_time.hpp"

// `orvex usage`: usage records of running and finished VMs, with durations and OCUs.
namespace orvex::commands {

cli::Command usageCommand();

// What `usage` asks for: the dates as typed, each empty or a real YYYY-MM-DD.
struct UsageOptions {
    std::string since;
    std::string until;
    bool json = false;
};

// Checks the dates, asks the service for the records and prints them as of the current
// time, or the service's record as JSON.
Result<> executeUsageList(const Services& s, const UsageOptions& options);

// The text report of a reply; running VMs are timed up to now.
void printUsageReport(const client::ListUsageResponse& usage, text::UnixTime now,
                      std::ostream& out);

}  // namespace orvex::commands
