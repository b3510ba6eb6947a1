/*
 * Answers `show` in one of two ways, chosen by whether a VM ID was given. With an ID the work is
 * handed to the function behind `vm show`. Without one, three requests are sent in turn through
 * one client, and their replies are either combined into a single JSON record or reduced to a few
 * summary lines.
 */
#include <map>
#include <ostream>
#include <utility>

#include "client/client.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "commands/show.hpp"
#include "commands/show_output.hpp"
#include "commands/vm/vm.hpp"
#include "text/control_escape.hpp"

namespace orvex::commands {

namespace {

const char* const kShowLong =
    "Show your account overview, or details for a specific VM.\n"
    "\n"
    "Without arguments, shows an account summary including:\n"
    "  - Your email and customer ID\n"
    "  - Number of projects\n"
    "  - VM counts by state\n"
    "\n"
    "With a VM ID argument, shows detailed info for that VM (same as 'orvex vm show').\n"
    "\n"
    "Examples:\n"
    "  orvex show                    # Account overview\n"
    "  orvex show vm-abc123          # Show specific VM details\n"
    "  orvex show --json             # Account overview as JSON";

Result<> runShow(cli::Context& ctx) {
    // The atMost(1) rule lets the argument be absent; that becomes an empty string, which
    // executeShow takes as a request for the overview.
    const std::string vmID = ctx.args.empty() ? "" : ctx.args[0];
    return executeShow(services(ctx), vmID, ctx.flags.get(kJSON));
}

}  // namespace

Result<> executeShow(const Services& s, const std::string& vmID, bool json) {
    if (!vmID.empty()) {
        return executeVMsShow(s, vmID, json);
    }
    client::Client c = s.client();
    std::ostream& out = s.out;
    // The requests depend on order only for errors: the first failure returns at once, the later
    // requests are not sent, and the added context names the step that failed.
    auto me = c.GetMe();
    if (!me) {
        return fail(me.error().wrap("get account info"));
    }
    auto projects = c.ListProjects();
    if (!projects) {
        return fail(projects.error().wrap("list projects"));
    }
    auto vms = c.ListVMs();
    if (!vms) {
        return fail(vms.error().wrap("list VMs"));
    }
    if (json) {
        // Moving the replies out is fine only because this branch returns; the text output below
        // reads the same three objects.
        return printJSON(out, ShowOutput{.Account = std::move(*me),
                                         .Projects = std::move(*projects),
                                         .VMs = std::move(*vms)});
    }
    std::map<std::string, int64_t> byState;
    for (const auto& vm : vms->VMs) {
        // A state met for the first time starts at 0, so the states running, running, frozen leave
        // running at 2 and frozen at 1.
        ++byState[vm.State];
    }
    out << "Account: " << text::oneLine(me->Email) << " (" << text::oneLine(me->ID) << ")\n";
    // This is the count the service reports, not the length of the list received.
    out << "Projects: " << projects->Count << "\n";
    if (vms->VMs.empty()) {
        out << "VMs: 0\n";
    } else {
        // Looking up a state that no VM has inserts it with 0, so two running VMs print as "2
        // running, 0 frozen". Other states are counted in the map but not printed.
        out << "VMs: " << byState["running"] << " running, " << byState["frozen"] << " frozen\n";
    }
    out << "\nRun 'orvex vms list' for details.\n";
    return {};
}

cli::Command showCommand() {
    // The completer offers VMs because the only argument is a VM ID.
    return cli::Command{
        .use = "show [vm-id]",
        .shortHelp = "Show account overview or VM details",
        .longHelp = kShowLong,
        .args = cli::ArgRule::atMost(1),
        .flags = {kJSON},
        .needsAccount = true,
        .run = runShow,
        .completeArgs = completeVMs,
    };
}

}  // namespace orvex::commands
