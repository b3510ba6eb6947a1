#include "cli/run.hpp"

#include <ostream>

#include "cli/help.hpp"
#include "cli/parse.hpp"
#include "text/quote.hpp"

namespace orvex::cli {

namespace {

// An error with an exit status of its own is an outcome the command reports itself
// (a wait that ran out, a job that failed): the usage would only bury it.
Result<> showFailure(const Command& cmd, const Error& e, std::ostream& err) {
    if (e.exitStatus() == 1) {
        err << "Error: " << e.message() << "\n" << usageText(cmd) << "\n";
    }
    return fail(e);
}

Result<> runFound(const Command& cmd, const std::string& calledAs, std::vector<std::string> rest,
                  App& app, std::ostream& out, std::ostream& err, std::istream& in) {
    Parsed parsed;
    if (cmd.passesFlagsThrough) {
        parsed.positional = std::move(rest);
        // Nothing is parsed, but the options still read as their defaults.
        for (const Flag& f : cmd.allFlags()) parsed.flags.declare(f);
    } else {
        auto p = parseFlags(cmd, rest);
        if (!p) return showFailure(cmd, p.error(), err);
        parsed = std::move(*p);
        if (parsed.flags.get(kHelp)) {
            out << helpText(cmd);
            return {};
        }
    }
    if (cmd.run == nullptr) {
        out << helpText(cmd);
        return {};
    }
    if (auto r = checkArgs(cmd, parsed.positional); !r) return showFailure(cmd, r.error(), err);

    Context ctx{cmd, calledAs, std::move(parsed.positional), parsed.flags, app, out, err, in};
    if (const Handler preRun = cmd.root().preRun; preRun != nullptr && !cmd.skipsPreRun) {
        if (auto r = preRun(ctx); !r) return showFailure(cmd, r.error(), err);
    }
    if (auto r = checkRequired(cmd, parsed.flags); !r) return showFailure(cmd, r.error(), err);
    // Without flag parsing every word is the handler's, but a leading -h or --help still
    // asks for help, once the configuration has loaded, and before the account check.
    if (cmd.passesFlagsThrough && !ctx.args.empty() &&
        (ctx.args.front() == "-h" || ctx.args.front() == "--help")) {
        out << helpText(cmd);
        return {};
    }
    if (const Handler check = cmd.root().accountCheck; cmd.needsAccount && check != nullptr) {
        if (auto r = check(ctx); !r) return showFailure(cmd, r.error(), err);
    }
    if (auto r = cmd.run(ctx); !r) return showFailure(cmd, r.error(), err);
    return {};
}

}  // namespace

Result<> execute(const Command& root, const std::vector<std::string>& args, App& app,
                 std::ostream& out, std::ostream& err, std::istream& in) {
    Found found = findCommand(root, args);
    const Command& cmd = *found.command;
    if (&cmd == &root && !root.children.empty()) {
        const auto words = commandWords(root, found.rest);
        if (!words.empty()) {
            Error e("unknown command " + text::quote(words[0]) + " for " +
                    text::quote(root.path()) + suggestionBlock(root, words[0]));
            err << "Error: " << e.message() << "\n"
                << "Run '" << root.path() << " --help' for usage.\n";
            return fail(e);
        }
    }
    return runFound(cmd, found.calledAs, std::move(found.rest), app, out, err, in);
}

}  // namespace orvex::cli
