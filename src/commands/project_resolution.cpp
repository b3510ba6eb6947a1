/*
 * Turns what the user gave, or nothing, into one project ID. An ID-shaped value goes straight back
 * without a request; anything else costs one project listing, which is searched for a match. With
 * no value the same listing decides: a single project is the choice, while none or several end in
 * an error.
 */
#include "commands/project_resolution.hpp"

#include <algorithm>
#include <ostream>

#include "client/client.hpp"
#include "text/control_escape.hpp"

namespace orvex::commands {

namespace {

// The usual 8-4-4-4-12 form, judged by length and hyphen count only.
bool hasProjectIDShape(const std::string& value) {
    // A 36-character name with four hyphens passes too and is then used as an ID without a lookup.
    return value.size() == 36 && std::ranges::count(value, '-') == 4;
}

Result<client::ListProjectsResponse> listProjects(const Services& s) {
    client::Client c = s.client();
    auto listed = c.ListProjects();
    if (!listed) {
        return fail(listed.error().wrap("list projects"));
    }
    return listed;
}

}  // namespace

Result<std::string> resolveProjectID(const Services& s, const std::vector<std::string>& selector) {
    // An empty first element counts as no choice and falls through to the listing, just like an
    // empty selector.
    if (!selector.empty() && !selector.front().empty()) {
        return resolveProjectByIDOrName(s, selector.front());
    }
    auto listed = listProjects(s);
    if (!listed) {
        return fail(listed.error());
    }
    const auto& projects = listed->Projects;
    if (projects.empty()) {
        return fail(
            "no projects found. This is unexpected - your account should have a default project. "
            "Please try logging out and back in, or contact support");
    }
    if (projects.size() == 1) {
        return projects[0].ID;
    }
    std::ostream& err = s.err;
    err << "Multiple projects found. Please specify one:\n";
    for (const auto& p : projects) {
        err << "  " << text::oneLine(p.ID) << "  " << text::oneLine(p.Name) << "\n";
    }
    // Pushes the list out before the error goes back to the caller.
    err.flush();
    return fail("multiple projects found, specify project-id");
}

Result<std::string> resolveProjectByIDOrName(const Services& s, const std::string& value) {
    if (hasProjectIDShape(value)) {
        return value;
    }
    auto listed = listProjects(s);
    if (!listed) {
        return fail(listed.error());
    }
    // The first project in the service's order wins, by name or by ID.
    for (const auto& p : listed->Projects) {
        // Both comparisons are exact, case included.
        if (p.Name == value || p.ID == value) {
            return p.ID;
        }
    }
    return fail("project not found: " + value);
}

}  // namespace orvex::commands
