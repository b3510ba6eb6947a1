/*
 * Fetches the blueprint catalogue or one entry of it from the service and prints it as a report or
 * as the reply's JSON document. The command tree binds each subcommand to a small handler, which
 * turns the parsed words and flags into arguments for the matching execute function. That function
 * makes a client from the Services it is given, sends one request, and returns a wrapped error
 * before anything is printed if the request fails.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/blueprints.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "text/control_escape.hpp"
#include "text/table.hpp"
#include "text/truncate.hpp"

namespace orvex::commands {

namespace {

// Limits only the table's DESCRIPTION cell; executeBlueprintsShow does not apply it.
constexpr size_t kDescriptionWidth = 40;

// Every item counts, an empty one too: ["", "git"] is ", git".
std::string joined(const client::List<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += items[i];
    }
    return out;
}

void printTable(std::ostream& out, const client::ListBlueprintsResponse& list) {
    text::Table table(out);
    // The header is one tab-separated line while the rows pass separate cells, so the five names
    // must stay in the order of the cells below.
    table.write("ID\tNAME\tDESCRIPTION\tMIN MEM\tMIN VCPU\n");
    for (const client::BlueprintResponse& b : list.Blueprints) {
        table.row({b.ID, b.Name, text::truncateString(b.Description, kDescriptionWidth),
                   std::to_string(b.MinMemoryMB) + "MB", std::to_string(b.MinVCPU)});
    }
    table.flush();
}

// The catalogue is public: the client gets no key, so none can leak into the request.
Result<> runList(cli::Context& ctx) {
    return executeBlueprintsList(services(ctx), ctx.flags.get(kJSON));
}

Result<> runShow(cli::Context& ctx) {
    // The index holds because the command's rule is exactly one argument.
    return executeBlueprintsShow(services(ctx), ctx.args.at(0), ctx.flags.get(kJSON));
}

}  // namespace

Result<> executeBlueprintsList(const Services& s, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto list = c.ListBlueprints();
    if (!list) {
        return fail(list.error().wrap("list blueprints"));
    }
    // JSON is decided before the empty check, so an empty catalogue still gives a document and not
    // the sentence below.
    if (json) {
        return printJSON(out, *list);
    }
    if (list->Blueprints.empty()) {
        out << "No blueprints available\n";
        return {};
    }
    printTable(out, *list);
    // Count is a field of the reply, not the size of Blueprints worked out here.
    out << "\nTotal: " << list->Count << " blueprint(s)\n";
    out << "\nUse 'orvex blueprints show <id>' for details\n";
    return {};
}

Result<> executeBlueprintsShow(const Services& s, const std::string& id, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto b = c.GetBlueprint(id);
    if (!b) {
        return fail(b.error().wrap("get blueprint"));
    }
    if (json) {
        return printJSON(out, *b);
    }
    out << "Blueprint: " << text::oneLine(b->ID) << "\n";
    out << "  Name:         " << text::oneLine(b->Name) << "\n";
    out << "  Version:      " << text::oneLine(b->Version) << "\n";
    if (!b->Description.empty()) {
        out << "  Description:  " << text::oneLine(b->Description) << "\n";
    }
    out << "\nRequirements:\n";
    out << "  Min Memory:   " << b->MinMemoryMB << " MB\n";
    // Zero or less means there is no recommendation to print, whereas the two minimums are printed
    // whatever their value.
    if (b->RecommendedMemoryMB > 0) {
        out << "  Recommended:  " << b->RecommendedMemoryMB << " MB\n";
    }
    out << "  Min vCPU:     " << b->MinVCPU << "\n";
    if (!b->Tools.empty()) {
        // The names are joined first, so oneLine handles the whole line at once.
        out << "\nTools:\n  " << text::oneLine(joined(b->Tools)) << "\n";
    }
    if (!b->Tags.empty()) {
        out << "\nTags:\n  " << text::oneLine(joined(b->Tags)) << "\n";
    }
    return {};
}

cli::Command blueprintsCommand() {
    using cli::Command;
    return Command{
        .use = "blueprints",
        .shortHelp = "Discover available VM blueprints",
        .longHelp = "List and show details of available VM blueprints.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List all available blueprints",
                    .flags = {kJSON},
                    .run = runList,
                },
                Command{
                    .use = "show <id>",
                    .shortHelp = "Show details of a specific blueprint",
                    .args = cli::ArgRule::exactly(1),
                    .flags = {kJSON},
                    .run = runShow,
                    .completeArgs = completeBlueprints,
                },
            },
    };
}

}  // namespace orvex::commands
