/*
 * Builds the plain text help of a command from its data. helpText() puts the description before
 * usageText(), which adds its sections one after another, and suggestionBlock() lists subcommands
 * that resemble a mistyped name. Optional sections bring their own blank line in front, so leaving
 * one out leaves no gap.
 */
#include "cli/help.hpp"

#include <algorithm>

#include "cli/suggest.hpp"

namespace orvex::cli {

namespace {

std::string trimRightSpace(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r' || s.back() == '\v' || s.back() == '\f')) {
        s.pop_back();
    }
    return s;
}

// Sorts pointers, so the command keeps its own order of children. They are valid only as long as
// cmd.children is unchanged.
std::vector<const Command*> sortedChildren(const Command& cmd) {
    std::vector<const Command*> out;
    for (const auto& c : cmd.children) out.push_back(&c);
    std::sort(out.begin(), out.end(),
              [](const Command* a, const Command* b) { return a->name() < b->name(); });
    return out;
}

}  // namespace

std::string usageText(const Command& cmd) {
    const bool listsChildren = cmd.hasAvailableChildren();
    std::string out = "Usage:";
    if (cmd.run) out += "\n  " + cmd.useLine();
    if (listsChildren) out += "\n  " + cmd.path() + " [command]";
    if (!cmd.aliases.empty()) {
        out += "\n\nAliases:\n  " + cmd.name();
        for (const auto& a : cmd.aliases) out += ", " + a;
    }
    if (listsChildren) {
        // The name column is at least 11 wide and grows with the longest child name, counting
        // children that are not listed below.
        size_t pad = 11;
        for (const auto& c : cmd.children) pad = std::max(pad, c.name().size());
        out += "\n\nAvailable Commands:";
        for (const Command* c : sortedChildren(cmd)) {
            // "help" is listed even when it does not count as available.
            if (!c->isAvailable() && c->name() != "help") continue;
            std::string name = c->name();
            name.resize(std::max(pad, name.size()), ' ');
            out += "\n  " + name + " " + c->shortHelp;
        }
    }
    // flagUsages() ends in a newline, which is cut so that the next section's own newlines give
    // exactly one blank line.
    out += "\n\nFlags:\n" + trimRightSpace(flagUsages(cmd.localFlags()));
    if (const auto inherited = cmd.inheritedFlags(); !inherited.empty()) {
        out += "\n\nGlobal Flags:\n" + trimRightSpace(flagUsages(inherited));
    }
    if (listsChildren) {
        out +=
            "\n\nUse \"" + cmd.path() + " [command] --help\" for more information about a command.";
    }
    return out + "\n";
}

std::string helpText(const Command& cmd) {
    std::string out = trimRightSpace(cmd.longHelp.empty() ? cmd.shortHelp : cmd.longHelp);
    if (!out.empty()) out += "\n\n";
    // A command that neither runs nor has children gets its description alone.
    if (cmd.run || !cmd.children.empty()) out += usageText(cmd);
    return out;
}

std::string suggestionBlock(const Command& cmd, const std::string& typed) {
    std::vector<std::string> names;
    for (const Command* c : sortedChildren(cmd)) {
        if (!c->isAvailable() || c->name() == "help") continue;
        if (closeEnough(typed, c->name())) names.push_back(c->name());
    }
    if (names.empty()) return "";
    std::string out = "\n\nDid you mean this?\n";
    for (const auto& n : names) out += "\t" + n + "\n";
    return out;
}

}  // namespace orvex::cli
