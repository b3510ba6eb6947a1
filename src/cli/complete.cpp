#include "cli/complete.hpp"

#include <algorithm>
#include <ostream>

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

// Whether a command's usage line names positional arguments, which may be files.
bool takesArguments(const Command& cmd) { return cmd.use.find(' ') != std::string::npos; }

}  // namespace

std::string completionReply(const Command& root, const std::vector<std::string>& words,
                            bool descriptions) {
    const std::string partial = words.empty() ? "" : words.back();
    const std::vector<std::string> before(words.begin(),
                                          words.empty() ? words.end() : words.end() - 1);
    const Found found = findCommand(root, before);
    const Command& cmd = *found.command;
    const auto directive = [](int d) { return ":" + std::to_string(d) + "\n"; };

    if (cmd.disableFlagParsing) return directive(kCompNoFileComp);
    if (!found.rest.empty()) {
        // The value of an option that takes one: any text, often a path.
        const std::string& last = found.rest.back();
        if (last.starts_with("-") && last.find('=') == std::string::npos) {
            const Flag* f = last.starts_with("--") ? cmd.findFlag(std::string_view(last).substr(2))
                            : last.size() == 2     ? cmd.findShorthand(last[1])
                                                   : nullptr;
            if (f != nullptr && f->takesValue()) return directive(kCompDefault);
        }
    }
    if (partial.starts_with("-")) {
        if (partial.find('=') != std::string::npos) return directive(kCompNoFileComp);
        return flagChoices(cmd, partial, descriptions) + directive(kCompNoFileComp);
    }
    if (!cmd.children.empty()) {
        if (!commandWords(cmd, found.rest).empty()) return directive(kCompNoFileComp);
        return commandChoices(cmd, partial, descriptions) + directive(kCompNoFileComp);
    }
    return directive(takesArguments(cmd) ? kCompDefault : kCompNoFileComp);
}

namespace {

constexpr Opt<bool> kNoDescriptions{"no-descriptions", "disable completion descriptions"};

Result<> runComplete(Context& ctx) {
    ctx.out << completionReply(ctx.command.root(), ctx.args, ctx.calledAs != "__completeNoDesc");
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
        .disableFlagParsing = true,
        .hidden = true,
    };
}

}  // namespace orvex::cli
