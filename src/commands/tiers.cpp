/*
 * Lists the VM tiers or shows one of them, as text or as the reply's JSON. The command tree built
 * at the end binds `list` and `show` to two small handlers, which take the flag and argument from
 * the context and pass them to the execute functions. Each of those makes one request and returns
 * a wrapped error if it fails; otherwise it writes either JSON or a report to the output stream of
 * the services it was given.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "commands/tiers.hpp"
#include "text/control_escape.hpp"
#include "text/numbers.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

void printTable(std::ostream& out, const client::ListTiersResponse& list) {
    text::Table table(out);
    table.write("ID\tNAME\tVCPU\tMEMORY\tDISK\tPRICE (OCU/min)\n");
    for (const client::TierResponse& t : list.Tiers) {
        // Units are joined to the numbers here, so a MemoryMB of 2048 reads "2048MB"; the details
        // view puts a space between them.
        table.row({t.ID, t.Name, std::to_string(t.VCPU), std::to_string(t.MemoryMB) + "MB",
                   std::to_string(t.DiskGB) + "GB", text::formatFixed2(t.PriceOCUPerMin)});
    }
    // Flushed before returning because the caller goes on to write the total to the same stream.
    table.flush();
}

// The catalogue is public: the client gets no key, so none can leak into the request.
Result<> runList(cli::Context& ctx) {
    return executeTiersList(services(ctx), ctx.flags.get(kJSON));
}

Result<> runShow(cli::Context& ctx) {
    // The command's rule of exactly one argument is what makes index 0 valid here.
    return executeTiersShow(services(ctx), ctx.args.at(0), ctx.flags.get(kJSON));
}

}  // namespace

Result<> executeTiersList(const Services& s, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto list = c.ListTiers();
    if (!list) {
        return fail(list.error().wrap("list tiers"));
    }
    // Comes before the check for an empty list, so a script gets a JSON document even when there
    // are no tiers.
    if (json) {
        return printJSON(out, *list);
    }
    if (list->Tiers.empty()) {
        out << "No tiers available\n";
        return {};
    }
    printTable(out, *list);
    // Count is the reply's own figure, not the number of rows printed.
    out << "\nTotal: " << list->Count << " tier(s)\n";
    out << "\nUse 'orvex tiers show <id>' for details\n";
    return {};
}

Result<> executeTiersShow(const Services& s, const std::string& id, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto t = c.GetTier(id);
    if (!t) {
        return fail(t.error().wrap("get tier"));
    }
    if (json) {
        return printJSON(out, *t);
    }
    out << "Tier: " << text::oneLine(t->ID) << "\n";
    out << "  Name:      " << text::oneLine(t->Name) << "\n";
    out << "  vCPU:      " << t->VCPU << "\n";
    out << "  Memory:    " << t->MemoryMB << " MB\n";
    out << "  Disk:      " << t->DiskGB << " GB\n";
    out << "  Price:     " << text::formatFixed2(t->PriceOCUPerMin) << " OCU/min\n";
    if (!t->Description.empty()) {
        out << "  Description: " << text::oneLine(t->Description) << "\n";
    }
    return {};
}

cli::Command tiersCommand() {
    using cli::Command;
    return Command{
        .use = "tiers",
        .shortHelp = "Discover available VM tiers",
        .longHelp = "List and show details of available VM hardware tiers.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List all available tiers",
                    .flags = {kJSON},
                    .run = runList,
                },
                Command{
                    .use = "show <id>",
                    .shortHelp = "Show details of a specific tier",
                    .args = cli::ArgRule::exactly(1),
                    .flags = {kJSON},
                    .run = runShow,
                    .completeArgs = completeTiers,
                },
            },
    };
}

}  // namespace orvex::commands
