/*
 * Renders commands as roff manual pages. manPageCommands() walks the command tree to choose the
 * pages, and manPage() writes one page section by section, from the .TH line to SEE ALSO. Text
 * taken from a command goes through roffText(), which escapes it, while requests and font changes
 * are added around the result, since their own backslashes must not be escaped.
 */
#include "cli/man_page.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "text/utf8.hpp"

namespace orvex::cli {

namespace {

std::string hexEscape(char32_t cp) {
    char buf[16];
    // At least four hex digits, more when needed: U+00E9 becomes \[u00E9] and U+1F600 becomes
    // \[u1F600].
    std::snprintf(buf, sizeof buf, "\\[u%04X]", static_cast<unsigned>(cp));
    return buf;
}

// One argument of a request line such as .TH, where a double quote would end the argument.
std::string roffArgument(std::string_view text) {
    // Quotes are replaced after roffText() has run, as it would escape the backslash of \(dq. An
    // empty text still gives a pair of quotes, which keeps the later arguments of .TH in their
    // places.
    std::string out = "\"";
    for (const char c : roffText(text)) {
        out += c == '"' ? std::string("\\(dq") : std::string(1, c);
    }
    return out + "\"";
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= a text that ends in a newline yields a last empty line, and an empty text yields one
    // empty line.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool isIndented(std::string_view line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

std::string trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const size_t last = line.find_last_not_of(" \t\r");
    return std::string(line.substr(first, last - first + 1));
}

// The help text split in two: the lines of its "Examples:" blocks (each runs up to the
// next blank line), and everything else.
struct SplitHelp {
    std::vector<std::string> description;
    std::vector<std::string> examples;
};

// The "Examples:" line itself is dropped, and the lines of several blocks are joined into one
// list.
SplitHelp splitExamples(std::string_view help) {
    SplitHelp out;
    const std::vector<std::string> lines = splitLines(help);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trimmed(lines[i]) != "Examples:") {
            out.description.push_back(lines[i]);
            continue;
        }
        // Stops with i on the blank line that ends the block; the outer loop's ++i then steps over
        // it, so it lands in neither list.
        for (++i; i < lines.size() && !isBlank(lines[i]); ++i) {
            out.examples.push_back(lines[i]);
        }
    }
    return out;
}

// Paragraphs of prose are filled; indented lines (command lines, tables of names) keep
// their layout, as on the terminal.
std::string roffParagraphs(const std::vector<std::string>& lines) {
    std::string out;
    bool inParagraph = false;
    bool verbatim = false;
    for (const std::string& line : lines) {
        if (isBlank(line)) {
            // Filling is switched back on before the paragraph ends, or the prose after it would
            // keep its line breaks too.
            if (verbatim) out += ".fi\n";
            inParagraph = verbatim = false;
            continue;
        }
        if (!inParagraph) out += ".PP\n";
        inParagraph = true;
        // Switches mode only where the indentation changes. "Run:" followed by "  orvex x" gives
        // .PP, the prose line, .nf, the indented line, and .fi at the end.
        if (isIndented(line) != verbatim) {
            out += verbatim ? ".fi\n" : ".nf\n";
            verbatim = !verbatim;
        }
        out += roffText(verbatim ? line : trimmed(line)) + "\n";
    }
    if (verbatim) out += ".fi\n";
    return out;
}

std::string verbatimBlock(const std::vector<std::string>& lines) {
    std::string out = ".nf\n";
    for (const std::string& line : lines) out += roffText(line) + "\n";
    return out + ".fi\n";
}

std::string synopsisLine(const std::string& path, const std::string& rest) {
    return "\\fB" + roffText(path) + "\\fR" + roffText(rest) + "\n";
}

// Gives one set of lines for the command's name and one for each alias, under the same parent
// path.
std::string synopsis(const Command& cmd) {
    const std::string parentPath = cmd.parent ? cmd.parent->path() + " " : "";
    std::vector<std::string> names = {cmd.name()};
    names.insert(names.end(), cmd.aliases.begin(), cmd.aliases.end());
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        const std::string path = parentPath + name;
        // Relies on useLine() starting with path(): what follows the path is kept and put after
        // the alias. If the line is "orvex list [flags]", the alias "ls" gives "orvex ls [flags]".
        if (cmd.run) lines.push_back(synopsisLine(path, cmd.useLine().substr(cmd.path().size())));
        if (cmd.hasAvailableChildren()) lines.push_back(synopsisLine(path, " [command]"));
    }
    std::string out = ".SH SYNOPSIS\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        // Without a break the lines would be filled into one paragraph.
        if (i > 0) out += ".br\n";
        out += lines[i];
    }
    return out;
}

std::string flagEntry(const Flag& f) {
    std::string tag;
    if (f.shorthand) tag = "\\fB" + roffText(std::string("-") + f.shorthand) + "\\fR, ";
    tag += "\\fB" + roffText("--" + f.name) + "\\fR";
    if (const std::string word = f.typeWord(); !word.empty()) {
        tag += " \\fI" + roffText(word) + "\\fR";
    }
    // .TP takes the next line as the tag and what follows as the indented text, so the tag must
    // stay on a single line. roffText() ensures this by dropping newlines.
    return ".TP\n" + tag + "\n" + roffText(trimmed(f.usageWithDefault())) + "\n";
}

std::string flagEntries(std::vector<Flag> flags) {
    std::sort(flags.begin(), flags.end(),
              [](const Flag& a, const Flag& b) { return a.name < b.name; });
    std::string out;
    for (const Flag& f : flags) out += flagEntry(f);
    return out;
}

// Unlike the terminal help, this makes no exception for a "help" command that is not available.
std::vector<const Command*> listedChildren(const Command& cmd) {
    std::vector<const Command*> out;
    for (const Command& c : cmd.children) {
        if (c.isAvailable()) out.push_back(&c);
    }
    std::sort(out.begin(), out.end(),
              [](const Command* a, const Command* b) { return a->name() < b->name(); });
    return out;
}

std::string commandsSection(const Command& cmd) {
    std::string out = ".SH COMMANDS\n";
    for (const Command* c : listedChildren(cmd)) {
        out += ".TP\n\\fB" + roffText(c->name()) + "\\fR\n" + roffText(c->shortHelp) + "\n";
    }
    return out;
}

// Refers to the parent first, then to the listed children by name.
std::string seeAlso(const Command& cmd) {
    std::vector<const Command*> refs;
    if (cmd.parent) refs.push_back(cmd.parent);
    for (const Command* c : listedChildren(cmd)) refs.push_back(c);
    if (refs.empty()) return "";
    std::string out = ".SH SEE ALSO\n";
    for (size_t i = 0; i < refs.size(); ++i) {
        // .BR alternates bold and roman and joins its arguments without a space, so the name is
        // bold and "(1)," follows directly in roman.
        out += ".BR " + roffText(manPageName(*refs[i])) + " (1)" +
               (i + 1 < refs.size() ? "," : "") + "\n";
    }
    return out;
}

void collect(const Command& cmd, std::vector<const Command*>& out) {
    // Leaves out an unavailable command with everything below it. The root has no parent and is
    // kept regardless.
    if (cmd.parent && !cmd.isAvailable()) return;
    out.push_back(&cmd);
    for (const Command& c : cmd.children) collect(c, out);
}

}  // namespace

std::vector<const Command*> manPageCommands(const Command& root) {
    std::vector<const Command*> out;
    collect(root, out);
    return out;
}

// The path "orvex completion zsh" becomes "orvex-completion-zsh".
std::string manPageName(const Command& cmd) {
    std::string name = cmd.path();
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::string manPage(const Command& cmd, const ManHeader& header) {
    std::string title = manPageName(cmd);
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string out = ".TH " + roffArgument(title) + " 1 " + roffArgument(header.date) + " " +
                      roffArgument(header.source) + " " + roffArgument(header.manual) + "\n";
    // Tools that index manual pages expect this form: the name, an escaped hyphen, then a one-line
    // description.
    out += ".SH NAME\n" + roffText(manPageName(cmd)) + " \\- " + roffText(cmd.shortHelp) + "\n";
    out += synopsis(cmd);

    // The examples are taken out here because they get a section of their own after the options.
    const SplitHelp help = splitExamples(cmd.longHelp.empty() ? cmd.shortHelp : cmd.longHelp);
    out += ".SH DESCRIPTION\n" + roffParagraphs(help.description);
    if (cmd.hasAvailableChildren()) out += commandsSection(cmd);
    out += ".SH OPTIONS\n" + flagEntries(cmd.localFlags());
    if (const auto inherited = cmd.inheritedFlags(); !inherited.empty()) {
        out += ".SS \"Global options\"\n" + flagEntries(inherited);
    }
    if (!help.examples.empty()) out += ".SH EXAMPLES\n" + verbatimBlock(help.examples);
    return out + seeAlso(cmd);
}

// Escapes text so that roff prints it literally, in one pass, so no escape is escaped again. The
// result has no newline; callers end the line themselves.
std::string roffText(std::string_view text) {
    std::string out;
    // A period at the start of a line would make it a request (an apostrophe too, but
    // that is escaped below).
    if (!text.empty() && text[0] == '.') out += "\\&";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t cp = 0;
            const size_t n = text::decodeUTF8(text, i, cp);
            // A length of 0 is taken as invalid input: the replacement character stands in for one
            // byte and reading resumes at the next, so the loop moves on in either case.
            out += hexEscape(n == 0 ? text::kReplacementChar : cp);
            i += n == 0 ? 1 : n;
            continue;
        }
        ++i;
        switch (c) {
            case '\\':
                out += "\\e";
                break;
            // Typeset as a hyphen or typographic quotes otherwise, which breaks
            // option names and commands copied from the page.
            case '-':
                out += "\\-";
                break;
            case '\'':
                out += "\\(aq";
                break;
            case '`':
                out += "\\(ga";
                break;
            case '^':
                out += "\\(ha";
                break;
            case '~':
                out += "\\(ti";
                break;
            case '\t':
                // A tab becomes eight spaces wherever it stands, without regard to tab stops.
                out += "        ";
                break;
            default:
                // Other control characters, newlines and DEL among them, are dropped.
                if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
                break;
        }
    }
    return out;
}

}  // namespace orvex::cli
