/*
 * Equips a root command with help and completion; the help handler looks its words up from that
 * root and prints what it finds.
 */
#include <ostream>

#include "cli/builtins.hpp"
#include "cli/complete.hpp"
#include "cli/help.hpp"
#include "cli/parse.hpp"
#include "text/quote.hpp"

namespace orvex::cli {

namespace {

// `orvex help [command...]`: the help of the command the words name.
Result<> runHelp(Context& ctx) {
    const Command& root = ctx.command.root();
    const Found found = findCommand(root, ctx.args);
    // A topic is unknown only if the search stayed at the root with command words left over; below
    // the root, leftovers are ignored.
    const bool leftover =
        found.command == &root && !root.children.empty() && !commandWords(root, found.rest).empty();
    if (leftover) {
        ctx.err << "Unknown help topic " << text::backQuoteList(ctx.args) << "\n"
                << usageText(root);
        // The unknown topic is reported on err, but no Error is returned.
        return {};
    }
    ctx.out << helpText(*found.command);
    return {};
}

Command helpCommand(const std::string& rootName) {
    return Command{
        .use = "help [command]",
        .shortHelp = "Help about any command",
        .longHelp = "Help provides help for any command in the application.\nSimply type " +
                    rootName + " help [path to command] for full details.",
        .run = runHelp,
        // Help is made of the tree's own texts.
        .skipsPreRun = true,
    };
}

}  // namespace

// The help text copies root.name() at once, so the root needs its name before this call.
void addBuiltins(Command& root) {
    root.children.push_back(helpCommand(root.name()));
    root.children.push_back(completionCommand(root.name()));
    root.children.push_back(completeCommand());
}

}  // namespace orvex::cli
