/*
 * Lists, creates and revokes the account's API keys through the service and reports the result.
 * Each handler passes the parsed arguments to an execute function, which makes a client, sends one
 * request and returns a wrapped error before printing when it fails. The configuration is not
 * written here: a created key is only printed, so the user has to keep it.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/keys.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "text/control_escape.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

// The CREATED cell: the creation time, and the expiry after it when the service gave one
// (even an empty one).
std::string createdCell(const client::APIKeyInfo& key) {
    // ExpiresAt is optional: unset gives "C" alone, set to "E" gives "C (expires: E)", and set but
    // empty gives "C (expires: )".
    if (!key.ExpiresAt) {
        return key.CreatedAt;
    }
    return key.CreatedAt + " (expires: " + *key.ExpiresAt + ")";
}

Result<> runList(cli::Context& ctx) { return executeKeysList(services(ctx), ctx.flags.get(kJSON)); }

Result<> runCreate(cli::Context& ctx) {
    // Index 0 exists because create takes exactly one argument, as revoke does.
    return executeKeysCreate(services(ctx), ctx.args.at(0), ctx.flags.get(kJSON));
}

Result<> runRevoke(cli::Context& ctx) { return executeKeysRevoke(services(ctx), ctx.args.at(0)); }

}  // namespace

Result<> executeKeysList(const Services& s, bool json) {
    auto c = s.client();
    std::ostream& out = s.out;
    auto r = c.ListKeys();
    if (!r) {
        return fail(r.error().wrap("list keys"));
    }
    // This comes ahead of the empty check so that an account without keys still gets a JSON
    // document.
    if (json) {
        return printJSON(out, *r);
    }
    if (r->Keys.empty()) {
        out << "No API keys found\n";
        return {};
    }
    text::Table table(out);
    table.row({"ID", "NAME", "PREFIX", "CREATED"});
    for (const client::APIKeyInfo& key : r->Keys) {
        table.row({key.ID, key.Name, key.KeyPrefix, createdCell(key)});
    }
    table.flush();
    return {};
}

Result<> executeKeysCreate(const Services& s, const std::string& name, bool json) {
    auto c = s.client();
    std::ostream& out = s.out;
    auto r = c.CreateKey(name);
    if (!r) {
        return fail(r.error().wrap("create key"));
    }
    // The document holds the key too: showing it once is what creating a key is for.
    if (json) {
        return printJSON(out, *r);
    }
    // By now the service has made the key, and r->Key is printed in full, not masked as in config
    // show.
    out << "Created API key:\n";
    out << "  ID:   " << text::oneLine(r->ID) << "\n";
    out << "  Name: " << text::oneLine(r->Name) << "\n";
    out << "  Key:  " << text::oneLine(r->Key) << "\n";
    out << "\n\u26a0\ufe0f  Save this key securely - it won't be shown again!\n";
    return {};
}

Result<> executeKeysRevoke(const Services& s, const std::string& keyID) {
    auto c = s.client();
    std::ostream& out = s.out;
    // The result is used only for its error, so the message below names the ID the user typed.
    if (auto r = c.RevokeKey(keyID); !r) {
        return fail(r.error().wrap("revoke key"));
    }
    out << "Revoked API key " << keyID << "\n";
    return {};
}

// An account is required by each subcommand, not by the group. Only revoke completes its argument,
// from the existing keys; the name given to create is new, so there is nothing to offer.
cli::Command keysCommand() {
    using cli::ArgRule;
    using cli::Command;
    return Command{
        .use = "keys",
        .shortHelp = "Manage API keys",
        .longHelp = "List, create, and revoke API keys.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List your API keys",
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runList,
                },
                Command{
                    .use = "create <name>",
                    .shortHelp = "Create a new API key",
                    .args = ArgRule::exactly(1),
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runCreate,
                },
                Command{
                    .use = "revoke <key-id>",
                    .shortHelp = "Revoke an API key",
                    .args = ArgRule::exactly(1),
                    .needsAccount = true,
                    .run = runRevoke,
                    .completeArgs = completeAPIKeys,
                },
            },
    };
}

}  // namespace orvex::commands
