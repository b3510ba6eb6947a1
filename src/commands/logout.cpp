#include <ostream>

#include "commands/logout.hpp"
#include "commands/session.hpp"

namespace orvex::commands {

namespace {

const char* const kLogoutLong =
    "Remove your API key from the local config file.\n"
    "\n"
    "This does not invalidate the API key on the server - use 'orvex keys revoke' for that.";

Result<> runLogout(cli::Context& ctx) { return executeLogout(services(ctx)); }

}  // namespace

// The file is read again rather than taken from the run's configuration, so that a
// --server of this run is not written into it.
Result<> executeLogout(const Services& s) {
    const std::string savePath = s.configPath();
    std::ostream& out = s.out;
    auto loaded = config::LoadFrom(savePath);
    if (!loaded) {
        return fail(loaded.error().wrap("load config"));
    }
    if (!loaded->HasAPIKey()) {
        out << "Logged out (already not logged in)\n";
        return {};
    }
    loaded->APIKey.clear();
    if (auto saved = loaded->SaveTo(savePath); !saved) {
        return fail(saved.error().wrap("save config"));
    }
    out << "Logged out successfully\n";
    out << "Credentials removed from " << savePath << "\n";
    return {};
}

cli::Command logoutCommand() {
    return cli::Command{
        .use = "logout",
        .shortHelp = "Remove stored credentials",
        .longHelp = kLogoutLong,
        .run = runLogout,
    };
}

}  // namespace orvex::commands
