/*
 * Names commands and resolves their flags by walking the command tree: paths, the root and
 * inherited flags come from following parent pointers up, child lookup and availability from going
 * down through children. link() sets those pointers, so it must run before the methods that look
 * upward; until then each command looks like a root. Flag lookup tries the command's own flags
 * before persistent ones of its ancestors, nearest first.
 */
#include "cli/command.hpp"

namespace orvex::cli {

namespace {

// Every command has -h/--help; its text names the command, which only matters in listings.
const Flag& helpFlagForLookup() {
    // A function-local static gives the flag one lasting address, so the lookups can return a
    // pointer to it.
    static const Flag help = kHelp;
    return help;
}

}  // namespace

// Without a space find() gives npos, and substr then takes the whole of use.
std::string Command::name() const { return use.substr(0, use.find(' ')); }

std::string Command::path() const { return parent ? parent->path() + " " + name() : name(); }

std::string Command::useLine() const {
    std::string line = parent ? parent->path() + " " + use : use;
    if (line.find("[flags]") == std::string::npos) line += " [flags]";
    return line;
}

bool Command::hasName(std::string_view word) const {
    if (name() == word) return true;
    for (const auto& a : aliases) {
        if (a == word) return true;
    }
    return false;
}

const Command* Command::child(std::string_view word) const {
    for (const auto& c : children) {
        if (c.hasName(word)) return &c;
    }
    return nullptr;
}

const Command& Command::root() const { return parent ? parent->root() : *this; }

bool Command::isAvailable() const {
    // A group whose subcommands are all unavailable is itself unavailable, and hiding a command
    // hides it whatever it holds.
    return !isHidden && (run != nullptr || hasAvailableChildren());
}

bool Command::hasAvailableChildren() const {
    for (const auto& c : children) {
        if (c.isAvailable()) return true;
    }
    return false;
}

std::vector<Flag> Command::localFlags() const {
    std::vector<Flag> out = flags;
    Flag help = kHelp;
    help.usage = "help for " + name();
    out.push_back(std::move(help));
    return out;
}

std::vector<Flag> Command::inheritedFlags() const {
    std::vector<Flag> out;
    for (const Command* p = parent; p != nullptr; p = p->parent) {
        for (const Flag& f : p->flags) {
            if (f.isPersistent) out.push_back(f);
        }
    }
    return out;
}

std::vector<Flag> Command::allFlags() const {
    std::vector<Flag> out = localFlags();
    for (Flag& f : inheritedFlags()) out.push_back(std::move(f));
    return out;
}

const Flag* Command::findFlag(std::string_view flagName) const {
    if (flagName == "help") return &helpFlagForLookup();
    for (const Flag& f : flags) {
        if (f.name == flagName) return &f;
    }
    for (const Command* p = parent; p != nullptr; p = p->parent) {
        for (const Flag& f : p->flags) {
            if (f.isPersistent && f.name == flagName) return &f;
        }
    }
    return nullptr;
}

const Flag* Command::findShorthand(char c) const {
    for (const Flag& f : flags) {
        if (f.shorthand == c) return &f;
    }
    for (const Command* p = parent; p != nullptr; p = p->parent) {
        for (const Flag& f : p->flags) {
            if (f.isPersistent && f.shorthand == c) return &f;
        }
    }
    // Tested last, so a flag of the command or a persistent one above it may claim 'h'; the name
    // "help" cannot be claimed that way.
    if (c == 'h') return &helpFlagForLookup();
    return nullptr;
}

void link(Command& root) {
    for (Command& c : root.children) {
        // Points into the vector's storage: growing a children vector afterwards could leave
        // grandchildren with dangling parents.
        c.parent = &root;
        link(c);
    }
}

}  // namespace orvex::cli
