#include "cli/complete.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "base/own_clock.hpp"
#include "base/watchdog.hpp"
#include "cli/offers.hpp"
#include "cli/parse.hpp"

namespace orvex::cli {

namespace {

std::string choice(const std::string& value, const std::string& description, bool descriptions) {
    return descriptions && !description.empty() ? value + "\t" + description + "\n" : value + "\n";
}

std::string flagChoices(const Command& cmd, const std::string& partial, bool descriptions) {
    std::vector<Flag> flags = cmd.allFlags();
    std::sort(flags.begin(), flags.end(),
              [](const Flag& a, const Flag& b) { return a.name < b.name; });
    std::string out;
    for (const Flag& f : flags) {
        const std::string long_ = "--" + f.name;
        if (long_.starts_with(partial)) out += choice(long_, f.usage, descriptions);
        if (f.shorthand && (partial == "-" || partial == std::string("-") + f.shorthand)) {
            out += choice(std::string("-") + f.shorthand, f.usage, descriptions);
        }
    }
    return out;
}

std::string commandChoices(const Command& cmd, const std::string& partial, bool descriptions) {
    std::vector<const Command*> children;
    for (const auto& c : cmd.children) children.push_back(&c);
    std::sort(children.begin(), children.end(),
              [](const Command* a, const Command* b) { return a->name() < b->name(); });
    std::string out;
    for (const Command* c : children) {
        if (!c->isAvailable() && c->name() != "help") continue;
        if (c->name().starts_with(partial)) {
            out += choice(c->name(), c->shortHelp, descriptions);
            continue;
        }
        // An alias completes only where the name does not, so that a name and its
        // alias never both appear.
        for (const auto& a : c->aliases) {
            if (a.starts_with(partial)) out += choice(a, c->shortHelp, descriptions);
        }
    }
    return out;
}

// The bound after which the reply is the directive alone whatever the completer is
// doing: a shell waits for the reply with the user's finger on TAB, and a second is the
// most it should wait. It is the completion's own time (OwnClock): what a busy machine
// adds by running other work first does not count, time spent waiting for the service
// does. The shell's own start of the program and its reading of the reply come on top.
constexpr auto kReplyBound = std::chrono::milliseconds(800);

// Completers run only where the directive is kCompNoFileComp, so a reply cut short by
// the bound is that directive without choices.
void replyDirectiveAloneAndExit() {
    static constexpr char kReply[] = ":4\n";
    static_assert(kCompNoFileComp == 4);
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, kReply, sizeof kReply - 1);
    _exit(0);
}

std::string directive(int d) { return ":" + std::to_string(d) + "\n"; }

// What a completer offers for the word being completed, filtered and cleaned (Offers),
// then the directive.
std::string completerReply(Completer completer, const CompletionQuery& query, bool descriptions,
                           std::string_view lead = {}) {
    const OwnClock clock;
    const Watchdog watchdog(clock, kReplyBound, replyDirectiveAloneAndExit);
    Offers offers(query.partial, descriptions, lead);
    completer(query, offers);
    std::string reply = offers.take();
    reply += directive(kCompNoFileComp);
    return reply;
}

// The options given on the line so far, for a completer to read; all at their
// defaults when the line does not parse.
FlagValues flagsSoFar(const Command& cmd, const std::vector<std::string>& words,
                      std::vector<std::string>* positional) {
    if (!cmd.passesFlagsThrough) {
        if (auto parsed = parseFlags(cmd, words)) {
            if (positional != nullptr) *positional = std::move(parsed->positional);
            return std::move(parsed->flags);
        }
    }
    if (positional != nullptr)
        *positional = cmd.passesFlagsThrough ? words : commandWords(cmd, words);
    FlagValues defaults;
    for (const Flag& f : cmd.allFlags()) defaults.declare(f);
    return defaults;
}

// Whether the argument rule leaves room for one more argument after `given`.
bool takesAnother(const ArgRule& rule, size_t given) {
    const auto n = static_cast<int>(given);
    switch (rule.kind) {
        case ArgRule::Kind::None:
            return false;
        case ArgRule::Kind::Exactly:
        case ArgRule::Kind::AtMost:
        case ArgRule::Kind::Between:
            return n < rule.max;
        case ArgRule::Kind::Any:
        case ArgRule::Kind::AtLeast:
            return true;
    }
    return true;
}

// The value of the option `last` (the word before the partial one) when it takes one.
const Flag* flagAwaitingValue(const Command& cmd, const std::string& last) {
    if (!last.starts_with("-") || last.find('=') != std::string::npos) return nullptr;
    const Flag* f = last.starts_with("--") ? cmd.findFlag(std::string_view(last).substr(2))
                    : last.size() == 2     ? cmd.findShorthand(last[1])
                                           : nullptr;
    return f != nullptr && f->takesValue() ? f : nullptr;
}

// What the completer of option `f` offers for its value `value`, with the options and
// arguments in `earlier` (the words before the value) as the line gives them.
std::string valueReply(const Command& cmd, const Flag& f, const std::vector<std::string>& earlier,
                       const std::string& value, const Completion& how,
                       std::string_view lead = {}) {
    std::vector<std::string> positional;
    const FlagValues flags = flagsSoFar(cmd, earlier, &positional);
    const CompletionQuery query{cmd, std::move(positional), value, flags, how.app};
    return completerReply(f.completer, query, how.descriptions, lead);
}

// The value of an option completed in its own word, "--tier=sm": the values come back
// whole, "--tier=small", since the shell replaces the whole word.
std::string inlineValueReply(const Command& cmd, const std::vector<std::string>& rest,
                             const std::string& partial, const Completion& how) {
    const size_t eq = partial.find('=');
    const Flag* f = partial.starts_with("--")
                        ? cmd.findFlag(std::string_view(partial).substr(2, eq - 2))
                        : nullptr;
    if (f == nullptr || !f->takesValue() || f->completer == nullptr) {
        return directive(kCompNoFileComp);
    }
    return valueReply(cmd, *f, rest, partial.substr(eq + 1), how, partial.substr(0, eq + 1));
}

std::string positionalReply(const Command& cmd, const std::vector<std::string>& rest,
                            const std::string& partial, const Completion& how) {
    std::vector<std::string> positional;
    const FlagValues flags = flagsSoFar(cmd, rest, &positional);
    if (!cmd.passesFlagsThrough && !takesAnother(cmd.args, positional.size())) {
        return directive(kCompNoFileComp);
    }
    if (cmd.pathArgsFrom >= 0 && positional.size() >= static_cast<size_t>(cmd.pathArgsFrom)) {
        return directive(kCompDefault);
    }
    if (cmd.completeArgs == nullptr) return directive(kCompNoFileComp);
    const CompletionQuery query{cmd, std::move(positional), partial, flags, how.app};
    return completerReply(cmd.completeArgs, query, how.descriptions);
}

}  // namespace

std::string completionReply(const Command& root, const std::vector<std::string>& words,
                            const Completion& how) {
    const std::string partial = words.empty() ? "" : words.back();
    const std::vector<std::string> before(words.begin(),
                                          words.empty() ? words.end() : words.end() - 1);
    const Found found = findCommand(root, before);
    const Command& cmd = *found.command;

    if (cmd.passesFlagsThrough) return positionalReply(cmd, found.rest, partial, how);
    if (!found.rest.empty()) {
        if (const Flag* f = flagAwaitingValue(cmd, found.rest.back())) {
            if (f->isPath) return directive(kCompDefault);
            if (f->completer == nullptr) return directive(kCompNoFileComp);
            const std::vector<std::string> earlier(found.rest.begin(), found.rest.end() - 1);
            return valueReply(cmd, *f, earlier, partial, how);
        }
    }
    if (partial.starts_with("-")) {
        if (partial.find('=') != std::string::npos) {
            return inlineValueReply(cmd, found.rest, partial, how);
        }
        return flagChoices(cmd, partial, how.descriptions) + directive(kCompNoFileComp);
    }
    if (!cmd.children.empty()) {
        if (!commandWords(cmd, found.rest).empty()) return directive(kCompNoFileComp);
        return commandChoices(cmd, partial, how.descriptions) + directive(kCompNoFileComp);
    }
    return positionalReply(cmd, found.rest, partial, how);
}

namespace {

constexpr Opt<bool> kNoDescriptions{"no-descriptions", "disable completion descriptions"};

Result<> runComplete(Context& ctx) {
    const Completion how{
        .descriptions = ctx.calledAs != "__completeNoDesc",
        .app = ctx.app,
    };
    // Built whole before any of it is written: a reply is never cut in the middle.
    const std::string reply = completionReply(ctx.command.root(), ctx.args, how);
    ctx.out << reply;
    return {};
}

Result<> runCompletionScript(Context& ctx) {
    const std::string program = ctx.command.root().name();
    ctx.out << completionScript(ctx.command.name(), program, !ctx.flags.get(kNoDescriptions));
    return {};
}

Command shellCommand(const std::string& shell, std::string longHelp) {
    return Command{
        .use = shell,
        .shortHelp = "Generate the autocompletion script for " + shell,
        .longHelp = std::move(longHelp),
        .args = ArgRule::none(),
        .flags = {kNoDescriptions},
        .run = runCompletionScript,
    };
}

}  // namespace

Command completionCommand(const std::string& root) {
    Command c{
        .use = "completion",
        .shortHelp = "Generate the autocompletion script for the specified shell",
        .longHelp = "Generate the autocompletion script for " + root +
                    " for the specified shell.\n"
                    "See each sub-command's help for details on how to use the generated script.\n",
        .args = ArgRule::none(),
    };
    c.children.push_back(shellCommand(
        "bash",
        "Generate the autocompletion script for the bash shell.\n\n"
        "This script depends on the 'bash-completion' package.\n"
        "If it is not installed already, you can install it via your OS's package manager.\n\n"
        "To load completions in your current shell session:\n\n"
        "\tsource <(" +
            root +
            " completion bash)\n\n"
            "To load completions for every new session, execute once:\n\n"
            "\t" +
            root + " completion bash > /etc/bash_completion.d/" + root +
            "\n\n"
            "You will need to start a new shell for this setup to take effect.\n"));
    c.children.push_back(
        shellCommand("fish",
                     "Generate the autocompletion script for the fish shell.\n\n"
                     "To load completions in your current shell session:\n\n"
                     "\t" +
                         root +
                         " completion fish | source\n\n"
                         "To load completions for every new session, execute once:\n\n"
                         "\t" +
                         root + " completion fish > ~/.config/fish/completions/" + root +
                         ".fish\n\n"
                         "You will need to start a new shell for this setup to take effect.\n"));
    c.children.push_back(shellCommand(
        "powershell",
        "Generate the autocompletion script for powershell.\n\n"
        "To load completions in your current shell session:\n\n"
        "\t" +
            root +
            " completion powershell | Out-String | Invoke-Expression\n\n"
            "To load completions for every new session, add the output of the above command\n"
            "to your powershell profile.\n"));
    c.children.push_back(shellCommand(
        "zsh",
        "Generate the autocompletion script for the zsh shell.\n\n"
        "If shell completion is not already enabled in your environment you will need\n"
        "to enable it.  You can execute the following once:\n\n"
        "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
        "To load completions in your current shell session:\n\n"
        "\tsource <(" +
            root +
            " completion zsh)\n\n"
            "To load completions for every new session, execute once:\n\n"
            "\t" +
            root + " completion zsh > \"${fpath[1]}/_" + root +
            "\"\n\n"
            "You will need to start a new shell for this setup to take effect.\n"));
    return c;
}

Command completeCommand() {
    return Command{
        .use = "__complete [command-line]",
        .aliases = {"__completeNoDesc"},
        .shortHelp = "Request shell completion choices for the specified command-line",
        .longHelp =
            "__complete is a special command that is used by the shell completion logic\n"
            "to request completion choices for the specified command-line.",
        .run = runComplete,
        // A reply comes whatever the program could set up: completers read what they
        // need of the line themselves, and fail quietly.
        .skipsPreRun = true,
        .passesFlagsThrough = true,
        .isHidden = true,
    };
}

}  // namespace orvex::cli
