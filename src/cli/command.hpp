#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/flag.hpp"
#include "cli/offers.hpp"

namespace orvex::cli {

// How many positional arguments a command accepts, checked before the pre-run step.
struct ArgRule {
    enum class Kind { Any, Exactly, AtMost, AtLeast, Between, None };
    Kind kind = Kind::Any;
    int min = 0;
    int max = 0;

    static ArgRule any() { return {}; }
    static ArgRule exactly(int n) { return {Kind::Exactly, n, n}; }
    static ArgRule atMost(int n) { return {Kind::AtMost, 0, n}; }
    static ArgRule atLeast(int n) { return {Kind::AtLeast, n, 0}; }
    static ArgRule between(int lo, int hi) { return {Kind::Between, lo, hi}; }
    // No arguments at all; an extra word reads as an unknown subcommand.
    static ArgRule none() { return {Kind::None, 0, 0}; }
};

struct Command;

// The program behind the shell: the shell hands it from execute() to the pre-run step
// and the handlers without looking inside, so it can hold whatever they share.
struct App {
    virtual ~App() = default;
};

// Everything a handler gets: its positional arguments, its flags, the program behind
// the shell and the standard streams.
struct Context {
    const Command& command;
    std::string calledAs;  // the name or alias the line used
    std::vector<std::string> args;
    const FlagValues& flags;
    App& app;
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
};

using Handler = Result<> (*)(Context&);

// What a completer gets: the line so far as the shell understands it. The Offers filter
// by `partial` and clean what they are given, so a completer may offer everything it
// has. It fails quietly (offers nothing); the completion bounds its time (complete.hpp).
struct CompletionQuery {
    const Command& command;
    std::vector<std::string> args;  // the positional arguments before the word completed
    std::string partial;            // the word completed, as typed so far
    const FlagValues& flags;        // the options given so far, the rest at their defaults
    App& app;
};

// A command of the tree: its texts, flags and argument rule as data, plus a handler.
// A command without a handler is a group that only holds subcommands.
struct Command {
    std::string use;  // first word is the name: "show <vm-id>"
    std::vector<std::string> aliases;
    std::string shortHelp;
    std::string longHelp;
    ArgRule args;
    std::vector<Flag> flags;  // its own; persistent ones are inherited below it
    // Whether the root's accountCheck must pass before the handler runs.
    bool needsAccount = false;
    Handler run = nullptr;
    Handler preRun = nullptr;  // only the root has one
    // The root's pre-run step is left out before this command's handler: it needs
    // nothing that the program sets up there.
    bool skipsPreRun = false;
    // Only the root has one: what "needs an account" means is the program's business,
    // not the shell's.
    Handler accountCheck = nullptr;
    // Every word after the command, options included, reaches the handler as an argument.
    bool passesFlagsThrough = false;
    bool isHidden = false;
    // Offers values for its positional arguments (CompletionQuery::args tells which).
    Completer completeArgs = nullptr;
    // The positional arguments from this index on are file names, which the shell
    // completes itself; -1: none are.
    int pathArgsFrom = -1;
    std::vector<Command> children;

    // Set by link() once the tree is complete.
    const Command* parent = nullptr;

    std::string name() const;
    std::string path() const;                   // "orvex vm show"
    std::string useLine() const;                // "orvex vm show <vm-id> [flags]"
    bool hasName(std::string_view word) const;  // name or alias
    const Command* child(std::string_view word) const;
    const Command& root() const;
    bool isAvailable() const;  // shown in listings: not hidden, has a handler or subcommands
    bool hasAvailableChildren() const;

    // Its own flags and -h/--help, then everything inherited.
    std::vector<Flag> localFlags() const;
    std::vector<Flag> inheritedFlags() const;
    std::vector<Flag> allFlags() const;
    const Flag* findFlag(std::string_view name) const;
    const Flag* findShorthand(char c) const;
};

// Every command's -h/--help, as the shell reads it.
inline constexpr Opt<bool> kHelp = Opt<bool>{"help", "help"}.withShort('h');

// Fixes the parent pointers of a finished tree; call once, then never move it.
void link(Command& root);

}  // namespace orvex::cli
