#include <string>
#include <vector>

#include "cli/complete.hpp"
#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A word of characters that none of the shells treats specially needs no quotes,
// which keeps the usual scripts free of them.
bool isPlainWord(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (!isIdentifierChar(c) && std::string_view("-./+,:%").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The name in function names: every character that cannot stand in an identifier
// becomes "_".
std::string identifier(std::string_view program) {
    std::string out(program);
    for (char& c : out) {
        if (!isIdentifierChar(c)) {
            c = '_';
        }
    }
    return out;
}

// Single quotes for bash and zsh, where '\'' stands for a quote.
std::string posixQuote(std::string_view s) {
    if (isPlainWord(s)) {
        return std::string(s);
    }
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Single quotes for fish, where \' and \\ are the escapes.
std::string fishQuote(std::string_view s) {
    if (isPlainWord(s)) {
        return std::string(s);
    }
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "'";
}

// Single quotes for powershell, where '' stands for a quote.
std::string powershellQuote(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

struct Shell {
    std::string_view name;
    std::string_view (*script)();
    std::string (*quote)(std::string_view);
};

constexpr Shell kShells[] = {
    {"bash", bashCompletionTemplate, posixQuote},
    {"zsh", zshCompletionTemplate, posixQuote},
    {"fish", fishCompletionTemplate, fishQuote},
    {"powershell", powershellCompletionTemplate, powershellQuote},
};

struct Mark {
    std::string_view mark;
    std::string value;
};

// Replaces the marks in one pass, so that a value is never read again as a mark.
std::string fillIn(std::string_view tmpl, const std::vector<Mark>& marks) {
    std::string out;
    for (size_t i = 0; i < tmpl.size();) {
        const Mark* found = nullptr;
        for (const Mark& m : marks) {
            if (tmpl.substr(i).starts_with(m.mark)) {
                found = &m;
                break;
            }
        }
        if (found != nullptr) {
            out += found->value;
            i += found->mark.size();
        } else {
            out += tmpl[i++];
        }
    }
    return out;
}

}  // namespace

std::string completionScript(std::string_view shell, std::string_view program, bool descriptions) {
    for (const Shell& s : kShells) {
        if (s.name != shell) {
            continue;
        }
        const std::vector<Mark> marks = {
            {"@NAME@", std::string(program)},
            {"@PROGRAM@", s.quote(program)},
            {"@FUNC@", identifier(program)},
            {"@COMPLETE@", descriptions ? "__complete" : "__completeNoDesc"},
        };
        return fillIn(s.script(), marks);
    }
    return "";
}

}  // namespace orvex::cli
