/*
 * Defines the ssh-key command with its list, add and revoke subcommands, and turns their words and
 * flags into calls of the matching execute functions. Each handler resolves a project before it
 * hands over, and stops at the first error. Where the user named no project, resolveProjectID gets
 * an empty selector and makes the choice. Adding also settles the name and reads the public key
 * beforehand, so an unreadable key file never leads to a registration.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "base/read_file.hpp"
#include "base/system_message.hpp"
#include "client/client.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/project_resolution.hpp"
#include "commands/session.hpp"
#include "commands/ssh_key/ssh_key.hpp"
#include "text/trim.hpp"

namespace orvex::commands {

namespace {

const char* const kSSHKeyLong = "List, add, and revoke SSH public keys for project access.";

const char* const kListLong =
    "List SSH keys for a project. If project-id is omitted, uses your default project.";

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
    "  orvex ssh-keys add ~/.ssh/id_ed25519.pub --json             # Output as JSON\n"
    "\n"
    "You can also pipe key content via stdin:\n"
    "  cat ~/.ssh/id_ed25519.pub | orvex ssh-keys add -";

const char* const kRevokeLong =
    "Revoke an SSH key by ID. If project-id is omitted, uses your default project.\n"
    "\n"
    "You can find key IDs with 'orvex ssh-keys list'.";

// The key piped to `ssh-key add -`. A terminal would only wait for typing, so it is
// refused before anything is read; a pipe is read to its end, but no further than 1 MiB.
Result<std::string> readPipedKey() {
    // fstat tells what kind of input is attached without consuming any of it.
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) != 0) {
        return fail("cannot query standard input: " + systemMessage(errno));
    }
    // Terminals are character devices, and so is /dev/null, which gets the same refusal. Pipes and
    // redirected regular files pass.
    if (S_ISCHR(st.st_mode)) {
        return fail("no data piped to stdin, use a file path instead of '-'");
    }
    auto text = readSmallInput(STDIN_FILENO);
    if (!text) {
        return fail(text.error().wrap("read stdin"));
    }
    // Trimmed just as readKeyFile trims a file, so a key gives the same text whichever way it
    // arrives.
    return std::string(text::trimSpace(*text));
}

// Only the bare word "-" means standard input; a file of that name can still be reached as "./-".
// Failures of the file branch are wrapped here, while readPipedKey words its own.
Result<std::string> readPublicKey(const std::string& keyFile) {
    if (keyFile == "-") {
        return readPipedKey();
    }
    auto text = readKeyFile(keyFile);
    if (!text) {
        return fail(text.error().wrap("read key file"));
    }
    return text;
}

// The option constants serve twice: the command lists them as its flags, and the handler passes
// the same constants to ctx.flags.get to read the values.
constexpr auto kName =
    cli::Opt<std::string>{"name", "Name for the key (auto-generated if not set)"}.withShort('n');
constexpr auto kProject =
    cli::Opt<std::string>{"project", "Project ID or name (auto-detected if you have one project)"}
        .withShort('p')
        .completedBy(completeProjects);

// The command's rule allows at most one word, so ctx.args is either empty or just the project and
// can serve as the selector unchanged.
Result<> runList(cli::Context& ctx) {
    const Services s = services(ctx);
    auto projectID = resolveProjectID(s, ctx.args);
    if (!projectID) {
        return fail(projectID.error());
    }
    return executeSSHKeysList(s, *projectID, ctx.flags.get(kJSON));
}

// The project is resolved before the key is read, so with "-" a project that cannot be resolved
// leaves standard input unread.
Result<> runAdd(cli::Context& ctx) {
    const Services s = services(ctx);
    const std::string project = ctx.flags.get(kProject);
    // The flag's value is put in the form resolveProjectID takes, a list of no or one word. An
    // empty --project value counts as not given.
    std::vector<std::string> selector;
    if (!project.empty()) {
        selector.push_back(project);
    }
    auto projectID = resolveProjectID(s, selector);
    if (!projectID) {
        return fail(projectID.error());
    }
    std::string name = ctx.flags.get(kName);
    // An explicit empty --name also lands here, so a generated name replaces it.
    if (name.empty()) {
        name = generateKeyName();
    }
    // The command's rule of exactly one argument guarantees that this word exists.
    const std::string& keyFile = ctx.args.at(0);
    auto publicKey = readPublicKey(keyFile);
    if (!publicKey) {
        return fail(publicKey.error());
    }
    // The private key path comes from the word as typed, since privateKeyPathFor does its own "~/"
    // expansion. For "~/.ssh/id.pub" it names the file "id" beside it; for "-" it is empty, and
    // the key is registered without a local link.
    return executeSSHKeysAdd(s, SSHKeyAddOptions{
                                    .projectID = std::move(*projectID),
                                    .name = std::move(name),
                                    .publicKey = std::move(*publicKey),
                                    .privateKeyPath = privateKeyPathFor(keyFile),
                                    .json = ctx.flags.get(kJSON),
                                });
}

// Takes the key ID first and an optional project second, the reverse of their order in the
// executeSSHKeysRevoke call.
Result<> runRevoke(cli::Context& ctx) {
    const Services s = services(ctx);
    // Finding the project may ask the service; a key ID that no path can hold is refused
    // before that.
    if (auto fit = client::checkSegment(ctx.args.at(0)); !fit) {
        return fail(fit.error().wrap("revoke SSH key"));
    }
    // Passing ctx.args whole, as runList does, would put the key ID where the project is expected,
    // so only the second word is copied.
    std::vector<std::string> selector;
    if (ctx.args.size() == 2) {
        selector.push_back(ctx.args[1]);
    }
    auto projectID = resolveProjectID(s, selector);
    if (!projectID) {
        return fail(projectID.error());
    }
    return executeSSHKeysRevoke(s, *projectID, ctx.args.at(0));
}

}  // namespace

// The handlers rely on the argument rules set here: add and revoke read ctx.args.at(0) without a
// test of their own because at least one word is required. A looser rule would need a check in the
// handler.
cli::Command sshKeyCommand() {
    using cli::ArgRule;
    using cli::Command;
    // The parent has no handler or account requirement; each subcommand sets both for itself.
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
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runList,
                    .completeArgs = completeProjects,
                },
                Command{
                    .use = "add <key-file>",
                    .shortHelp = "Add an SSH public key to a project",
                    .longHelp = kAddLong,
                    .args = ArgRule::exactly(1),
                    .flags =
                        {
                            kName,
                            kProject,
                            kJSON,
                        },
                    .needsAccount = true,
                    .run = runAdd,
                    .pathArgsFrom = 0,
                },
                Command{
                    .use = "revoke <key-id> [project-id]",
                    .aliases = {"delete", "rm"},
                    .shortHelp = "Revoke/delete an SSH key",
                    .longHelp = kRevokeLong,
                    .args = ArgRule::between(1, 2),
                    .needsAccount = true,
                    .run = runRevoke,
                    .completeArgs = completeSSHKeyRevoke,
                },
            },
    };
}

}  // namespace orvex::commands
