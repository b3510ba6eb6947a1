// libFuzzer target: an arbitrary command line (words cut at NUL bytes) through the real
// command tree: command lookup, option parsing, the argument rules and required flags.
// Handlers are replaced by one that only records what it was given, the pre-run step by
// one that loads nothing, and the account check is dropped, so nothing reaches the
// network or the file system.
// The shell's own lookups, help and __complete, run as they are: they only print.
//
// Every failure is one of the shell's messages, with the words it quotes taken from the
// line, and is shown after "Error: ". A success either ran the handler or printed help.
// The tree a run builds for its line (only the group the line names) must give exactly
// what the whole tree gives: same handler, arguments, flags, output and errors.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"
#include "cli/run.hpp"
#include "commands/root.hpp"
#include "commands/session.hpp"
#include "support/go_unquote.hpp"
#include "text/quote.hpp"

namespace {

using orvex::Result;
using orvex::cli::Command;
using orvex::cli::Context;
using orvex::cli::Flag;
using orvex::cli::FlagType;
using orvex::cli::Opt;
using orvex::text::quote;

// What the recording handler saw, as text; empty when no handler ran.
std::string g_handled;

Result<> recordHandler(Context& ctx) {
    std::string r = ctx.command.path() + " as " + quote(ctx.calledAs) + "\nargs:";
    for (const auto& a : ctx.args) r += " " + quote(a);
    for (const Flag& f : ctx.command.allFlags()) {
        r += "\n" + f.name + (ctx.flags.changed(f) ? " (set) " : " ");
        switch (f.type) {
            case FlagType::Bool:
                r += ctx.flags.get(Opt<bool>{f.name}) ? "true" : "false";
                break;
            case FlagType::Int:
                r += std::to_string(ctx.flags.get(Opt<int64_t>{f.name}));
                break;
            case FlagType::String:
                r += quote(ctx.flags.get(Opt<std::string>{f.name}));
                break;
            case FlagType::StringArray:
                for (const auto& v : ctx.flags.get(Opt<std::vector<std::string>>{f.name})) {
                    r += quote(v) + ",";
                }
                break;
        }
    }
    g_handled = r;
    return {};
}

// The root's pre-run step without the configuration file: it only takes the options.
Result<> loadNothing(Context& ctx) {
    orvex::commands::Session& s = orvex::commands::session(ctx.app);
    s.cfgFile = ctx.flags.get(Opt<std::string>{"config"});
    s.serverOverride = ctx.flags.get(Opt<std::string>{"server"});
    return {};
}

void stubHandlers(Command& c, int depth) {
    const bool shellLookup = depth == 1 && (c.name() == "help" || c.name() == "__complete");
    if (c.run != nullptr && !shellLookup) c.run = recordHandler;
    if (c.preRun != nullptr) c.preRun = loadNothing;
    // No configuration is loaded, so every line would stop at the login check.
    c.accountCheck = nullptr;
    for (Command& child : c.children) stubHandlers(child, depth + 1);
}

struct Outcome {
    bool ok = false;
    std::string message;
    std::string out;
    std::string err;
    std::string handled;
    std::string cfgFile;
    std::string serverOverride;

    bool operator==(const Outcome&) const = default;
};

Outcome run(const Command& root, const std::vector<std::string>& args) {
    g_handled.clear();
    orvex::commands::Session session;
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    const auto r = orvex::cli::execute(root, args, session, out, err, in);
    return {r.has_value(),   r ? "" : r.error().message(), out.str(), err.str(), g_handled,
            session.cfgFile, session.serverOverride};
}

const Command& wholeTree() {
    static Command* const root = [] {
        auto* r = new Command(orvex::commands::rootCommand());
        stubHandlers(*r, 0);
        orvex::cli::link(*r);
        return r;
    }();
    return *root;
}

// Reads a message from left to right.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    bool literal(std::string_view p) {
        if (!s_.starts_with(p)) return false;
        s_.remove_prefix(p.size());
        return true;
    }
    std::optional<std::string> quoted() {
        const auto lit = literalOf('"');
        return lit ? orvex::fuzz::unquote(*lit) : std::nullopt;
    }
    std::optional<char32_t> quotedChar() {
        const auto lit = literalOf('\'');
        return lit ? orvex::fuzz::unquoteChar(*lit) : std::nullopt;
    }
    std::optional<long> number() {
        size_t n = 0;
        while (n < s_.size() && n < 9 && s_[n] >= '0' && s_[n] <= '9') ++n;
        if (n == 0) return std::nullopt;
        const long v = std::stol(std::string(s_.substr(0, n)));
        s_.remove_prefix(n);
        return v;
    }
    std::string_view rest() const { return s_; }
    bool atEnd() const { return s_.empty(); }

private:
    // The literal up to the first quote mark that no backslash escapes.
    std::optional<std::string_view> literalOf(char mark) {
        if (s_.empty() || s_[0] != mark) return std::nullopt;
        for (size_t i = 1; i < s_.size(); i += s_[i] == '\\' ? 2 : 1) {
            if (s_[i] == mark) {
                const std::string_view lit = s_.substr(0, i + 1);
                s_.remove_prefix(i + 1);
                return lit;
            }
        }
        return std::nullopt;
    }

    std::string_view s_;
};

struct Line {
    const std::vector<std::string>& words;

    bool has(std::string_view w) const {
        for (const auto& x : words) {
            if (x == w) return true;
        }
        return false;
    }
    // Whether some word ends with "-" + letters (the letters left of a "-abc" word).
    bool hasLetters(std::string_view letters) const {
        for (const auto& x : words) {
            if (x.starts_with("-") && x.size() > letters.size() && x.ends_with(letters))
                return true;
        }
        return false;
    }
    bool hasPart(std::string_view part) const {
        for (const auto& x : words) {
            if (x.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

bool isName(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// "unknown command %q for %q", and the suggestions when a root word was mistyped.
bool unknownCommand(Reader r, const Line& line) {
    if (!r.literal("unknown command ")) return false;
    const auto word = r.quoted();
    if (!word || !line.has(*word) || !r.literal(" for ")) return false;
    const auto path = r.quoted();
    if (!path || !path->starts_with("orvex")) return false;
    if (r.atEnd()) return true;
    if (!r.literal("\n\nDid you mean this?\n")) return false;
    do {
        if (!r.literal("\t")) return false;
        const std::string_view rest = r.rest();
        const size_t nl = rest.find('\n');
        if (nl == std::string_view::npos || !isName(rest.substr(0, nl))) return false;
        r.literal(rest.substr(0, nl + 1));
    } while (!r.atEnd());
    return true;
}

bool argumentCount(Reader r) {
    if (r.literal("accepts between ")) {
        const auto lo = r.number();
        if (!lo || !r.literal(" and ")) return false;
        const auto hi = r.number();
        if (!hi || !r.literal(" arg(s), received ")) return false;
        const auto n = r.number();
        return n && (*n < *lo || *n > *hi) && r.atEnd();
    }
    if (r.literal("accepts at most ")) {
        const auto max = r.number();
        if (!max || !r.literal(" arg(s), received ")) return false;
        const auto n = r.number();
        return n && *n > *max && r.atEnd();
    }
    if (r.literal("requires at least ")) {
        const auto min = r.number();
        if (!min || !r.literal(" arg(s), only received ")) return false;
        const auto n = r.number();
        return n && *n < *min && r.atEnd();
    }
    if (r.literal("accepts ")) {
        const auto want = r.number();
        if (!want || !r.literal(" arg(s), received ")) return false;
        const auto n = r.number();
        return n && *n != *want && r.atEnd();
    }
    return false;
}

// required flag(s) "a", "b" not set
bool requiredFlags(Reader r) {
    if (!r.literal("required flag(s) \"")) return false;
    const std::string_view rest = r.rest();
    if (!rest.ends_with("\" not set")) return false;
    std::string_view names = rest.substr(0, rest.size() - 9);
    for (;;) {
        const size_t sep = names.find("\", \"");
        if (!isName(names.substr(0, sep))) return false;
        if (sep == std::string_view::npos) return true;
        names.remove_prefix(sep + 4);
    }
}

// The character a word of letters starts with, or its first byte when that starts none.
char32_t firstCharOf(std::string_view letters) {
    char32_t cp = 0;
    return orvex::fuzz::decodeOne(letters, 0, cp) == 0 ? static_cast<unsigned char>(letters[0])
                                                       : cp;
}

// "-x, --name" or "--name"
bool isFlagLabel(std::string_view label) {
    if (label.starts_with("--")) return isName(label.substr(2));
    return label.size() > 6 && label[0] == '-' && label.substr(2, 4) == ", --" &&
           isName(label.substr(6));
}

bool flagMessage(Reader r, const Line& line) {
    if (r.literal("unknown flag: --")) {
        const std::string word = "--" + std::string(r.rest());
        return line.has(word) || line.hasPart(word + "=");
    }
    if (r.literal("bad flag syntax: ")) return line.has(r.rest());
    if (r.literal("unknown shorthand flag: ")) {
        const auto c = r.quotedChar();
        if (!c || !r.literal(" in -")) return false;
        const std::string_view letters = r.rest();
        return !letters.empty() && firstCharOf(letters) == *c && line.hasLetters(letters);
    }
    if (r.literal("flag needs an argument: ")) {
        if (r.rest().starts_with("--")) return line.has(r.rest());
        const auto c = r.quotedChar();
        if (!c || !r.literal(" in -")) return false;
        const std::string_view letters = r.rest();
        return letters.size() == 1 && firstCharOf(letters) == *c && line.hasLetters(letters);
    }
    if (r.literal("invalid argument ")) {
        const auto value = r.quoted();
        if (!value || !line.hasPart(*value) || !r.literal(" for ")) return false;
        const auto label = r.quoted();
        if (!label || !isFlagLabel(*label) || !r.literal(" flag: parsing ")) return false;
        const auto again = r.quoted();
        return again == value &&
               (r.literal(": invalid syntax") || r.literal(": value out of range")) && r.atEnd();
    }
    return false;
}

bool isShellMessage(const std::string& message, const std::vector<std::string>& words) {
    const Line line{words};
    const Reader r(message);
    return unknownCommand(r, line) || argumentCount(r) || requiredFlags(r) || flagMessage(r, line);
}

void check(const Outcome& o, const std::vector<std::string>& words) {
    if (!o.ok) {
        if (!isShellMessage(o.message, words) || !o.err.starts_with("Error: " + o.message + "\n") ||
            !o.handled.empty()) {
            std::abort();
        }
        return;
    }
    // A handler that ran printed nothing; otherwise help (or a completion reply) was shown.
    if (o.handled.empty() ? o.out.empty() && o.err.empty() : !o.out.empty() || !o.err.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= line.size();) {
        const size_t end = std::min(line.find('\0', start), line.size());
        words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0) words.clear();

    const Outcome whole = run(wholeTree(), words);
    check(whole, words);

    Command root = orvex::commands::rootCommandFor(words);
    stubHandlers(root, 0);
    orvex::cli::link(root);
    if (!(run(root, words) == whole)) {
        std::abort();
    }
    return 0;
}
