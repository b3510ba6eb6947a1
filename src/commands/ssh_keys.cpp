/*
 * Builds the `ssh-key` command tree: a parent that also answers to `ssh-keys`, with list, add and
 * revoke below it. The long help texts are constants, and sshKeyCommand() joins them with argument
 * rules, flags and handlers into one value. Each of the three subcommands has notBuiltYet as its
 * handler, so what this code supplies is names, help and argument limits.
 */
#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kSSHKeyLong = "List, add, and revoke SSH public keys for project access.";

const char* const kListLong =
    "List SSH keys for a project. If project-id is omitted, uses your default project.";

// Adjacent literals are joined into one string, so each line of help needs its own \n; the #
// column is aligned by hand.
const char* const kAddLong =
    "Add an SSH public key to a project.\n"
    "\n"
    "The key file path is required as the first argument.\n"
    "Project is auto-detected if you have only one project.\n"
    "\n"
    "Examples:\n"
    "  orvex ssh-keys add ~/.ssh/id_ed25519.pub                    # Auto-detect project, auto-generate name\n"
    "  orvex ssh-keys add ~/.ssh/id_ed25519.pub --name laptop      # Custom key name\n"
    "  orvex ssh-keys add ~/.ssh/id_ed25519.pub --project myproj   # Explicit project\n"
    "\n"
    "You can also pipe key content via stdin:\n"
    "  cat ~/.ssh/id_ed25519.pub | orvex ssh-keys add -";

const char* const kRevokeLong =
    "Revoke an SSH key by ID. If project-id is omitted, uses your default project.\n"
    "\n"
    "You can find key IDs with 'orvex ssh-keys list'.";

}  // namespace

// The argument rules follow the use lines: list takes none or one, add exactly one (a lone `-`
// counts), and revoke one or two, so `revoke KEY` and `revoke KEY PROJECT` both fit.
cli::Command sshKeyCommand() {
    using cli::ArgRule;
    using cli::Command;
    using cli::Flag;
    // Designated initializers must keep the order in which Command declares its members, so a new
    // field goes in its declared place.
    return Command{
        .use = "ssh-key",
        .aliases = {"ssh-keys"},
        .shortHelp = "Manage SSH keys for projects",
        .longHelp = kSSHKeyLong,
        .children =
            {
                Command{
                    .use = "list [project-id]",
                    .shortHelp = "List SSH keys for a project",
                    .longHelp = kListLong,
                    .args = ArgRule::atMost(1),
                    .run = notBuiltYet,
                },
                Command{
                    .use = "add <key-file>",
                    .shortHelp = "Add an SSH public key to a project",
                    .longHelp = kAddLong,
                    .args = ArgRule::exactly(1),
                    .flags =
                        {
                            Flag::string("name", "Name for the key (auto-generated if not set)")
                                .withShort('n'),
                            Flag::string("project",
                                         "Project ID or name (auto-detected if you have one project)")
                                .withShort('p'),
                        },
                    .run = notBuiltYet,
                },
                Command{
                    .use = "revoke <key-id> [project-id]",
                    .aliases = {"delete", "rm"},
                    .shortHelp = "Revoke/delete an SSH key",
                    .longHelp = kRevokeLong,
                    .args = ArgRule::between(1, 2),
                    .run = notBuiltYet,
                },
            },
    };
}

}  // namespace orvex::commands
