#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "client/records/catalogue.hpp"
#include "text/unix_time.hpp"

// `orvex usage`: usage records of running and finished VMs, with durations and OCUs.
namespace orvex::commands {

cli::Command usageCommand();

// Checks the dates (each empty or a real YYYY-MM-DD), asks the service for the records
// and prints them as of the current time, or the service's record as JSON.
Result<> executeUsageList(const std::string& serverURL, const std::string& apiKey,
                          const std::string& since, const std::string& until, bool json,
                          std::ostream& out);

// The text report of a reply; running VMs are timed up to now.
void printUsageReport(const client::ListUsageResponse& usage, text::UnixTime now,
                      std::ostream& out);

}  // namespace orvex::commands
