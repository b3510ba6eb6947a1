/*
 * Prints, changes and reads back settings of the configuration held in Services. Show and get only
 * read s.config; set checks the key, then the path, and only then changes s.config and saves it,
 * so a refused value leaves both memory and file as they were. The key names are plain strings
 * compared in the execute functions and repeated in the completers and help texts, so a new key
 * has to be added in each of these places.
 */
#include <sys/stat.h>
#include <ostream>

#include "commands/config.hpp"
#include "commands/session.hpp"

namespace orvex::commands {

namespace {

const char* const kConfigLong =
    "View and modify CLI configuration settings.\n"
    "\n"
    "The config file is stored at ~/.orvex/config.yaml\n"
    "\n"
    "Examples:\n"
    "  orvex config show                          # Show current config\n"
    "  orvex config set ssh.identity ~/.ssh/mykey # Set default SSH key\n"
    "  orvex config get ssh.identity              # Get a specific value";

const char* const kSetLong =
    "Set a configuration value.\n"
    "\n"
    "Available keys:\n"
    "  ssh.identity    Path to default SSH private key for 'orvex ssh'\n"
    "\n"
    "Examples:\n"
    "  orvex config set ssh.identity ~/.ssh/id_ed25519\n"
    "  orvex config set ssh.identity ~/.ssh/mykey";

// Both the longest key that is hidden whole and the number of stars printed for it.
constexpr size_t kMaskedKeyMax = 8;

// Only "~/..." is expanded; "~", "~user/..." and relative paths stay as typed.
std::string expandHome(const std::string& value) {
    const std::string home = config::homeDir();
    // With no home directory known the value is left alone, since joining would turn "~/k" into
    // "/k" at the root.
    if (home.empty() || !value.starts_with("~/")) {
        return value;
    }
    // Drops the "~" and keeps the slash: with home "/home/u", "~/.ssh/k" becomes "/home/u/.ssh/k".
    return home + value.substr(1);
}

// True for whatever stat can reach, a directory included. Links are followed, so a dangling one
// counts as missing.
bool pathExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

Result<> runShow(cli::Context& ctx) { return executeConfigShow(services(ctx)); }

Result<> runSet(cli::Context& ctx) {
    return executeConfigSet(services(ctx), ctx.args.at(0), ctx.args.at(1));
}

Result<> runGet(cli::Context& ctx) { return executeConfigGet(services(ctx), ctx.args.at(0)); }

}  // namespace

std::string maskAPIKey(const std::string& key) {
    if (key.size() <= kMaskedKeyMax) {
        return std::string(kMaskedKeyMax, '*');
    }
    // A key here has at least 9 bytes, so the two ends never overlap: "abcdefghijkl" prints as
    // "abcd...ijkl".
    return key.substr(0, 4) + "..." + key.substr(key.size() - 4);
}

Result<> executeConfigShow(const Services& s) {
    const config::Config& cfg = s.config;
    std::ostream& out = s.out;
    out << "Server URL:   " << cfg.ServerURL << "\n";
    // The empty case is tested first because maskAPIKey would print eight stars for it, as if a
    // key were set.
    out << "API Key:      " << (cfg.APIKey.empty() ? "(not set)" : maskAPIKey(cfg.APIKey)) << "\n";
    out << "SSH Identity: "
        << (cfg.SSHIdentity.empty() ? "(not set - using system default)" : cfg.SSHIdentity) << "\n";
    return {};
}

Result<> executeConfigSet(const Services& s, const std::string& key, const std::string& value) {
    if (key != "ssh.identity") {
        return fail("unknown config key: " + key + "\nAvailable keys: ssh.identity");
    }
    const std::string path = expandHome(value);
    if (!pathExists(path)) {
        return fail("SSH key file not found: " + path);
    }
    // The whole configuration is saved from this object, so the new path has to be in it before
    // SaveTo; after a failed save it stays set in memory.
    s.config.SSHIdentity = path;
    if (auto saved = s.config.SaveTo(s.configPath()); !saved) {
        return fail(saved.error().wrap("save config"));
    }
    s.out << "Set " << key << " = " << path << "\n";
    return {};
}

Result<> executeConfigGet(const Services& s, const std::string& key) {
    const config::Config& cfg = s.config;
    std::ostream& out = s.out;
    // This key can be read here but executeConfigSet refuses it, which is why the two commands
    // have separate completers.
    if (key == "server_url") {
        out << cfg.ServerURL << "\n";
        return {};
    }
    if (key == "ssh.identity") {
        out << (cfg.SSHIdentity.empty() ? "(not set)" : cfg.SSHIdentity) << "\n";
        return {};
    }
    return fail("unknown config key: " + key);
}

namespace {

constexpr const char* kIdentityKeyHelp = "Default SSH private key for 'orvex ssh'";

void completeSetKey(const cli::CompletionQuery&, cli::Offers& o) {
    o.add("ssh.identity", kIdentityKeyHelp);
}

void completeGetKey(const cli::CompletionQuery&, cli::Offers& o) {
    o.add("server_url", "Server URL");
    o.add("ssh.identity", kIdentityKeyHelp);
}

}  // namespace

cli::Command configCommand() {
    using cli::ArgRule;
    using cli::Command;
    return Command{
        .use = "config",
        .shortHelp = "Manage CLI configuration",
        .longHelp = kConfigLong,
        .children =
            {
                Command{
                    .use = "show",
                    .shortHelp = "Show current configuration",
                    .run = runShow,
                },
                Command{
                    .use = "set <key> <value>",
                    .shortHelp = "Set a configuration value",
                    .longHelp = kSetLong,
                    .args = ArgRule::exactly(2),
                    .run = runSet,
                    .completeArgs = completeSetKey,
                    .pathArgsFrom = 1,  // the value of ssh.identity, the only key
                },
                Command{
                    .use = "get <key>",
                    .shortHelp = "Get a configuration value",
                    .args = ArgRule::exactly(1),
                    .run = runGet,
                    .completeArgs = completeGetKey,
                },
            },
    };
}

}  // namespace orvex::commands
