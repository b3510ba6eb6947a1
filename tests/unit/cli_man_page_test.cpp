/*
 * Renders a toy command tree as roff manual pages and compares them with expected text. The
 * fixture builds the tree, links it and holds a header with a fixed date, so the output is the
 * same on any day. The tests go from escaping single strings, through the choice of commands that
 * get a page, to one whole leaf page and chosen parts of the root's page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "cli/man_page.hpp"

namespace orvex::cli {
namespace {

Result<> noop(Context&) { return {}; }

// A toy program: texts that roff would misread if copied as they are, a persistent option
// at the root, and a hidden command.
Command toyTree() {
    Command root{
        .use = "toy",
        .shortHelp = "Toy - plays",
        .flags = {Opt<std::string>{"root-dir", "where C:\\toys live"}.persistent()},
    };
    // The Examples block sits between two paragraphs of the long help. LeafPage expects it to move
    // to a section of its own, while the paragraph after it stays in the description.
    Command run{
        .use = "run <name>",
        .aliases = {"go"},
        .shortHelp = "Run a toy",
        .longHelp =
            "Runs a toy.\n"
            ".dot files are skipped; 'quoted' words stay as they are.\n"
            "Caf\xc3\xa9 \\n stays a backslash.\n"
            "\n"
            "Examples:\n"
            "  toy run --dry-run ball   # just look\n"
            "  .hidden\n"
            "\n"
            "See also the toy box.",
        .flags = {Opt<bool>{"dry-run", "only look"}.withShort('n'),
                  Opt<int64_t>{"times", "how often", 3}},
        .run = noop,
    };
    // It has a handler like run, so isHidden is the only thing that can keep it off the pages.
    Command secret{.use = "secret", .shortHelp = "Not for you", .run = noop, .isHidden = true};
    root.children = {run, secret};
    return root;
}

class ManPageTest : public ::testing::Test {
protected:
    void SetUp() override { link(root); }
    // The result of child is dereferenced unchecked, so name must be a direct child of the root.
    const Command& command(const char* name) const { return *root.child(name); }
    Command root = toyTree();
    ManHeader header{.date = "2026-01-02", .source = "toy 1.0", .manual = "Toy Manual"};
};

TEST_F(ManPageTest, EscapesWhatRoffWouldReadAsMarkup) {
    // A dot is escaped only at the start, as a.b shows. The bytes C3 A9 are one character, 3 * 64
    // + 41 = 233, which is E9 in hex. A byte that is not UTF-8 turns into FFFD, and the bell
    // character is dropped.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\b", "a\\eb"},
        {"--dry-run", "\\-\\-dry\\-run"},
        {".dot", "\\&.dot"},
        {"a.b", "a.b"},
        {"'x'", "\\(aqx\\(aq"},
        {"`~^", "\\(ga\\(ti\\(ha"},
        {"caf\xc3\xa9", "caf\\[u00E9]"},
        {"bad\xff", "bad\\[uFFFD]"},
        {"bell\a", "bell"},
    };
    for (const auto& c : cases) EXPECT_EQ(roffText(c.in), c.out) << c.in;
}

TEST_F(ManPageTest, PagesForEveryCommandButHiddenOnes) {
    std::vector<std::string> names;
    for (const Command* c : manPageCommands(root)) names.push_back(manPageName(*c));
    EXPECT_EQ(names, (std::vector<std::string>{"toy", "toy-run"}));
}

TEST_F(ManPageTest, LeafPage) {
    // Options come sorted by name, and help is listed though the command does not declare it. The
    // alias go gets a synopsis line of its own. The whole page is compared, so a change in section
    // order or escaping has to be made here too.
    EXPECT_EQ(manPage(command("run"), header),
              R"(.TH "TOY\-RUN" 1 "2026\-01\-02" "toy 1.0" "Toy Manual"
.SH NAME
toy\-run \- Run a toy
.SH SYNOPSIS
\fBtoy run\fR <name> [flags]
.br
\fBtoy go\fR <name> [flags]
.SH DESCRIPTION
.PP
Runs a toy.
\&.dot files are skipped; \(aqquoted\(aq words stay as they are.
Caf\[u00E9] \en stays a backslash.
.PP
See also the toy box.
.SH OPTIONS
.TP
\fB\-n\fR, \fB\-\-dry\-run\fR
only look
.TP
\fB\-h\fR, \fB\-\-help\fR
help for run
.TP
\fB\-\-times\fR \fIint\fR
how often (default 3)
.SS "Global options"
.TP
\fB\-\-root\-dir\fR \fIstring\fR
where C:\etoys live
.SH EXAMPLES
.nf
  toy run \-\-dry\-run ball   # just look
  .hidden
.fi
.SH SEE ALSO
.BR toy (1)
)");
}

TEST_F(ManPageTest, GroupPageListsItsCommands) {
    const std::string page = manPage(root, header);
    EXPECT_NE(page.find(".SH NAME\ntoy \\- Toy \\- plays\n"), std::string::npos) << page;
    // The root has no long help, so its description falls back to the short one.
    EXPECT_NE(
        page.find(".SH SYNOPSIS\n\\fBtoy\\fR [command]\n.SH DESCRIPTION\n.PP\nToy \\- plays\n"),
        std::string::npos)
        << page;
    // OPTIONS follows directly after run's entry, so this also shows that no other command is
    // listed after it.
    EXPECT_NE(page.find(".SH COMMANDS\n.TP\n\\fBrun\\fR\nRun a toy\n.SH OPTIONS\n"),
              std::string::npos)
        << page;
    // Its own persistent option is its own, not inherited; the hidden command is nowhere.
    EXPECT_NE(page.find("\\fB\\-\\-root\\-dir\\fR"), std::string::npos) << page;
    EXPECT_EQ(page.find("Global options"), std::string::npos) << page;
    EXPECT_EQ(page.find("secret"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH SEE ALSO\n.BR toy\\-run (1)\n"), std::string::npos) << page;
}

}  // namespace
}  // namespace orvex::cli
