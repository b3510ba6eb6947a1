/*
 * Turns the words of a command line into a command, its option values and its positional words,
 * and checks these against the command's rules. findCommand walks down the tree before the final
 * command is known, so it can only estimate which options consume the next word; parseFlags then
 * reads the remaining words strictly against the flags of the command it is given. checkArgs and
 * checkRequired judge what parseFlags produced and change nothing.
 */
#include "cli/parse.hpp"

#include <algorithm>

#include "text/quote.hpp"

namespace orvex::cli {

namespace {

// Whether the word at args[i] is an option that consumes the next word as its value.
bool consumesNext(const Command& cmd, const std::string& s) {
    // A value after "=" is part of the word itself, so the next word stays a candidate for a
    // command name.
    if (s.find('=') != std::string::npos) return false;
    if (s.starts_with("--")) {
        const Flag* f = cmd.findFlag(std::string_view(s).substr(2));
        // An unknown flag may belong to a subcommand not reached yet, so it counts as taking a
        // value here; parseFlags is what rejects it if no such flag exists.
        return f == nullptr || f->takesValue();
    }
    if (s.size() == 2 && s[0] == '-') {
        const Flag* f = cmd.findShorthand(s[1]);
        return f == nullptr || f->takesValue();
    }
    return false;
}

// Index of the first command word in args, or npos.
size_t firstCommandWord(const Command& cmd, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "--") break;
        if (s.starts_with("-")) {
            // Jumps over the value as well; when the option is the last word, i passes the end and
            // the loop simply stops.
            if (consumesNext(cmd, s)) ++i;
            continue;
        }
        if (!s.empty()) return i;
    }
    return std::string::npos;
}

}  // namespace

// Skips options by the same rule as firstCommandWord, so after findCommand has stopped, the first
// word returned here is the one it could not match.
std::vector<std::string> commandWords(const Command& cmd, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "--") break;
        if (s.starts_with("-")) {
            if (consumesNext(cmd, s)) ++i;
            continue;
        }
        if (!s.empty()) words.push_back(s);
    }
    return words;
}

// Each round searches the remaining words from the start with the flags of the command just
// reached. For {"vm", "-o", "x", "list"}, the root matches "vm"; then "-o" and "x" are skipped if
// vm's "-o" takes a value or is unknown, "list" matches, and {"-o", "x"} is left.
Found findCommand(const Command& root, const std::vector<std::string>& args) {
    Found found{&root, args};
    for (;;) {
        const size_t i = firstCommandWord(*found.command, found.rest);
        if (i == std::string::npos) break;
        const Command* next = found.command->child(found.rest[i]);
        // A word that names no child stays in rest, where it becomes a positional word or an
        // error.
        if (next == nullptr) break;
        found.calledAs = found.rest[i];
        // Only the naming word goes; options before it keep their place for parseFlags. calledAs
        // is copied first because the erase shifts the elements.
        found.rest.erase(found.rest.begin() + static_cast<std::ptrdiff_t>(i));
        found.command = next;
    }
    return found;
}

namespace {

std::string flagLabel(const Flag& f) {
    return f.shorthand ? std::string("-") + f.shorthand + ", --" + f.name : "--" + f.name;
}

Result<> setFlag(Parsed& p, const Flag& f, const std::string& value) {
    if (auto r = p.flags.set(f, value); !r) {
        return fail("invalid argument " + text::quote(value) + " for " + text::quote(flagLabel(f)) +
                    " flag: " + r.error().message());
    }
    return {};
}

// On entry i already points at the word after s, and it advances only when that word is taken as
// the value. The split is at the first "=", so "--filter=a=b" sets "a=b" and "--filter=" sets an
// empty value.
Result<> parseLong(const Command& cmd, Parsed& p, const std::string& s,
                   const std::vector<std::string>& args, size_t& i) {
    const std::string body = s.substr(2);
    if (body.empty() || body[0] == '-' || body[0] == '=') return fail("bad flag syntax: " + s);
    const size_t eq = body.find('=');
    const std::string name = body.substr(0, eq);
    const Flag* f = cmd.findFlag(name);
    if (f == nullptr) return fail("unknown flag: --" + name);
    if (eq != std::string::npos) return setFlag(p, *f, body.substr(eq + 1));
    // The next word is not looked at: "--all false" leaves "false" positional, while "--all=false"
    // was handled above.
    if (!f->takesValue()) return setFlag(p, *f, "true");
    // The next word is taken whatever it looks like, even "--" or one that starts with "-".
    if (i < args.size()) return setFlag(p, *f, args[i++]);
    return fail("flag needs an argument: " + s);
}

// Works through a cluster letter by letter. If a and b take no value and n does, "-abn5" sets a
// and b to "true" and n to "5". Once a value has used up the word, remaining stays empty and the
// loop ends.
Result<> parseShort(const Command& cmd, Parsed& p, const std::string& s,
                    const std::vector<std::string>& args, size_t& i) {
    std::string letters = s.substr(1);
    while (!letters.empty()) {
        const char c = letters[0];
        const Flag* f = cmd.findShorthand(c);
        if (f == nullptr) {
            return fail("unknown shorthand flag: " + text::quoteFirstChar(letters) + " in -" +
                        letters);
        }
        std::string value;
        std::string remaining;
        // Needs at least one character after "=": "-n=5" gives "5", but for a flag that takes a
        // value "-n=" falls through and gives "=".
        if (letters.size() > 2 && letters[1] == '=') {
            value = letters.substr(2);
        } else if (!f->takesValue()) {
            value = "true";
            remaining = letters.substr(1);
        } else if (letters.size() > 1) {
            value = letters.substr(1);
        } else if (i < args.size()) {
            value = args[i++];
        } else {
            return fail("flag needs an argument: " + text::quoteFirstChar(letters) + " in -" +
                        letters);
        }
        if (auto r = setFlag(p, *f, value); !r) return r;
        letters = remaining;
    }
    return {};
}

}  // namespace

Result<Parsed> parseFlags(const Command& cmd, const std::vector<std::string>& args) {
    Parsed p;
    for (const Flag& f : cmd.allFlags()) p.flags.declare(f);
    for (size_t i = 0; i < args.size();) {
        // Steps past the word before parsing it, so that parseLong and parseShort find a possible
        // value at args[i].
        const std::string& s = args[i++];
        // An empty word and a lone "-" are positional, not options.
        if (s.size() < 2 || s[0] != '-') {
            p.positional.push_back(s);
            continue;
        }
        if (s == "--") {
            p.positional.insert(p.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                                args.end());
            break;
        }
        auto r = s[1] == '-' ? parseLong(cmd, p, s, args, i) : parseShort(cmd, p, s, args, i);
        if (!r) return fail(r.error());
    }
    return p;
}

// Exactly and AtLeast read only min, AtMost reads only max, and Between includes both ends.
Result<> checkArgs(const Command& cmd, const std::vector<std::string>& positional) {
    const int n = static_cast<int>(positional.size());
    const ArgRule& r = cmd.args;
    const auto count = [](int k) { return std::to_string(k); };
    switch (r.kind) {
        case ArgRule::Kind::Any:
            break;
        case ArgRule::Kind::Exactly:
            if (n != r.min)
                return fail("accepts " + count(r.min) + " arg(s), received " + count(n));
            break;
        case ArgRule::Kind::AtMost:
            if (n > r.max) {
                return fail("accepts at most " + count(r.max) + " arg(s), received " + count(n));
            }
            break;
        case ArgRule::Kind::AtLeast:
            if (n < r.min) {
                return fail("requires at least " + count(r.min) + " arg(s), only received " +
                            count(n));
            }
            break;
        case ArgRule::Kind::Between:
            if (n < r.min || n > r.max) {
                return fail("accepts between " + count(r.min) + " and " + count(r.max) +
                            " arg(s), received " + count(n));
            }
            break;
        case ArgRule::Kind::None:
            if (n > 0) {
                return fail("unknown command " + text::quote(positional[0]) + " for " +
                            text::quote(cmd.path()));
            }
            break;
    }
    return {};
}

Result<> checkRequired(const Command& cmd, const FlagValues& flags) {
    std::vector<std::string> missing;
    for (const Flag& f : cmd.allFlags()) {
        if (f.isRequired && !flags.changed(f)) missing.push_back(f.name);
    }
    if (missing.empty()) return {};
    // Sorted so that the message does not depend on the order of declaration: missing "b" and "a"
    // reads "a", "b".
    std::sort(missing.begin(), missing.end());
    std::string names;
    for (size_t k = 0; k < missing.size(); ++k) names += (k ? "\", \"" : "") + missing[k];
    return fail("required flag(s) \"" + names + "\" not set");
}

}  // namespace orvex::cli
