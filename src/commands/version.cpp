#include "commands/version.hpp"

#include <ostream>

namespace orvex::commands {

namespace {

const char* const kVersion = ORVEX_VERSION;

Result<> runVersion(cli::Context& ctx) {
    ctx.out << "orvex version " << kVersion << "\n";
    return {};
}

}  // namespace

cli::Command versionCommand() {
    return cli::Command{
        .use = "version",
        .shortHelp = "Print version information",
        .run = runVersion,
        // Answers from the program alone, whatever the configuration file holds.
        .skipsPreRun = true,
    };
}

}  // namespace orvex::commands
