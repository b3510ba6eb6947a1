/*
 * Builds the `projects` and `project` command trees and carries out their work. A run function
 * takes the words and options from the context and passes them, with the session's services, to
 * its execute function. That function sends one request and writes the outcome to the output
 * stream. A failed request returns early with the attempted action added to the error, before
 * anything is printed.
 */
#include <ostream>
#include <string>

#include "client/client.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/print_json.hpp"
#include "commands/projects.hpp"
#include "commands/session.hpp"
#include "text/control_escape.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

// Every account has a default project, so an empty list points at a problem.
const char* const kNoProjects =
    "No projects found. This is unexpected - your account should have a default project. "
    "Please try logging out and back in, or contact support.\n";

constexpr cli::Opt<int64_t> kQuota{"quota", "Maximum VMs allowed (0 = default)"};

Result<> runList(cli::Context& ctx) {
    return executeProjectsList(services(ctx), ctx.flags.get(kJSON));
}

Result<> runCreate(cli::Context& ctx) {
    // Reading args.at(0) relies on the exactly(1) rule in projectsCommand; a rule that let the
    // argument be left out would break it.
    return executeProjectsCreate(services(ctx), ctx.args.at(0), ctx.flags.get(kQuota),
                                 ctx.flags.get(kJSON));
}

Result<> runDelete(cli::Context& ctx) {
    // Relies on the exactly(1) rule of `delete` in the same way as runCreate does on its own.
    return executeProjectsDelete(services(ctx), ctx.args.at(0));
}

}  // namespace

Result<> executeProjectsList(const Services& s, bool json) {
    auto c = s.client();
    std::ostream& out = s.out;
    auto r = c.ListProjects();
    if (!r) {
        return fail(r.error().wrap("list projects"));
    }
    // Tested before the empty check, so an account with no projects still gets a JSON document
    // here and not the kNoProjects text.
    if (json) {
        return printJSON(out, *r);
    }
    // An empty list is still a success: the message goes to the normal output and no error is
    // returned.
    if (r->Projects.empty()) {
        out << kNoProjects;
        return {};
    }
    text::Table table(out);
    table.row({"ID", "NAME", "MAX VMS"});
    for (const client::ProjectResponse& p : r->Projects) {
        table.row({p.ID, p.Name, std::to_string(p.QuotaMaxVMs)});
    }
    // Has to come before the total is written, or rows still held by the table would end up below
    // it.
    table.flush();
    // The service's count, which need not match the rows above.
    out << "\nTotal: " << r->Count << " project(s)\n";
    return {};
}

Result<> executeProjectsCreate(const Services& s, const std::string& name, int64_t quota,
                               bool json) {
    auto c = s.client();
    std::ostream& out = s.out;
    // The quota is passed on as given; its range is not checked here.
    auto r = c.CreateProject(name, quota);
    if (!r) {
        return fail(r.error().wrap("create project"));
    }
    // Returns from this branch, because the output may hold nothing besides the one document.
    if (json) {
        return printJSON(out, *r);
    }
    out << "Created project:\n";
    // Both values come from the reply, so they are put on one line each to keep the layout intact.
    out << "  ID:       " << text::oneLine(r->ID) << "\n";
    out << "  Name:     " << text::oneLine(r->Name) << "\n";
    return {};
}

Result<> executeProjectsDelete(const Services& s, const std::string& projectID) {
    auto c = s.client();
    std::ostream& out = s.out;
    // The ID is sent as typed, with no lookup by name. Only success or failure of the reply
    // matters, which is why the message below repeats the argument.
    if (auto r = c.DeleteProject(projectID); !r) {
        return fail(r.error().wrap("delete project"));
    }
    out << "Deleted project " << projectID << "\n";
    return {};
}

// Listing and creation live under the plural group, deletion under the singular one.

cli::Command projectsCommand() {
    using cli::ArgRule;
    using cli::Command;
    // needsAccount on both children has the root's login check run before the handler, so neither
    // sends its request without a stored key.
    return Command{
        .use = "projects",
        .shortHelp = "Manage projects",
        .longHelp = "List and create projects.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List your projects",
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runList,
                },
                Command{
                    .use = "create <name>",
                    .shortHelp = "Create a new project",
                    .args = ArgRule::exactly(1),
                    .flags = {kQuota, kJSON},
                    .needsAccount = true,
                    .run = runCreate,
                },
            },
    };
}

cli::Command projectCommand() {
    using cli::Command;
    // Deletion names an existing project, so its argument can be completed; the argument of
    // `create` is a new name and has no completer.
    return Command{
        .use = "project",
        .shortHelp = "Manage a specific project",
        .longHelp = "Delete a specific project by ID.",
        .children =
            {
                Command{
                    .use = "delete <project-id>",
                    .shortHelp = "Delete a project",
                    .args = cli::ArgRule::exactly(1),
                    .needsAccount = true,
                    .run = runDelete,
                    .completeArgs = completeProjects,
                },
            },
    };
}

}  // namespace orvex::commands
