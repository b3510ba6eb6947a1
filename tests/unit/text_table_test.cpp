/*
 * Checks how Table turns tab-separated text into space-padded columns. Text goes in through
 * write() or row(), flush() ends the table, and the result is read back from a string stream. The
 * expected output is either spelled out or taken from a second table given the same text in one
 * call, so feeding in pieces, by rows or whole must agree byte for byte. Other cases cover the
 * timing of output, held tables, escaped and masked cells, and the number of writes that reach the
 * stream.
 */
#include "text/table.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "text/control_escape.hpp"
#include "text/secrets.hpp"

namespace orvex::text {
namespace {

// Runs the text through a new table with a single write() and flush(), so no column width carries
// over between calls. Other tests use the result as their reference.
std::string aligned(std::string_view text) {
    std::ostringstream out;
    Table table(out);
    table.write(text);
    table.flush();
    return out.str();
}

// The padding depends on the widest cell of the column: "vm-1234" is 7 wide, so the next column
// starts at 9 and "ID" is followed by 7 spaces.
TEST(Table, AlignsColumnsToTheWidestCellPlusTwo) {
    // In the case with fewer cells, "x" ends its line and so belongs to no column. The first
    // column runs through all three lines and is 4 + 2 = 6 wide, while the second is cut in two:
    // "bb" gives 4 above the gap and "b" gives 3 below it.
    const struct {
        const char* name;
        // In the case with invalid bytes, 0xe2 counts as 1 and the stray 0x82 as the 4 characters
        // of its escape. That makes 5, wider than "abc", so the column is 7 wide although the raw
        // bytes are what is written.
        std::string in, want;
    } cases[] = {
        {"mixed widths", "ID\tNAME\tSTATUS\nvm-1\tweb\trunning\nvm-1234\tdatabase\tstopped\n",
         "ID       NAME      STATUS\n"
         "vm-1     web       running\n"
         "vm-1234  database  stopped\n"},
        {"the last cell of a line is in no column and never widens one",
         "x\tvery-long-trailing-text\nyy\tz\n",
         "x   very-long-trailing-text\n"
         "yy  z\n"},
        {"a line without tabs ends every column", "a\tb\nccc-long\ndddd\te\n",
         "a  b\n"
         "ccc-long\n"
         "dddd  e\n"},
        {"a line with fewer cells ends only the columns it lacks", "a\tbb\tc\naaaa\tx\na\tb\tc\n",
         "a     bb  c\n"
         "aaaa  x\n"
         "a     b  c\n"},
        {"empty cells: a column of empty cells is two wide", "\t\tz\na\t\tz\n",
         "     z\n"
         "a    z\n"},
        {"empty lines end columns too", "a\tb\n\nlonger\tc\n",
         "a  b\n"
         "\n"
         "longer  c\n"},
        {"widths count code points, not bytes",
         "Zo\xc3\xab\tok\nBob\tok\nZo\tok\n\xe6\x9d\xb1\xe4\xba\xac\tok\n",
         "Zo\xc3\xab  ok\n"
         "Bob  ok\n"
         "Zo   ok\n"
         "\xe6\x9d\xb1\xe4\xba\xac   ok\n"},
        {"a byte that is not UTF-8 counts as one, or as its escape from 0x80 to 0x9f",
         "\xff\xfe\tx\nabc\ty\n\xe2\x82\ty\n",
         "\xff\xfe     x\n"
         "abc    y\n"
         "\xe2\x82  y\n"},
        {"a control character is as wide as its escape: \\x1b, \\u009b",
         "\x1b[2J\tx\n\xc2\x9b\ty\nabcdefg\tz\n",
         "\x1b[2J  x\n"
         "\xc2\x9b   y\n"
         "abcdefg  z\n"},
        {"a last line without a newline is aligned and written as it is", "a\tb\nccc\td",
         "a    b\n"
         "ccc  d"},
        {"a last line ending in a tab is a cell of its column", "a\tb\nccc\t",
         "a    b\n"
         "ccc  "},
        {"plain text passes unchanged", "hello\nworld\n", "hello\nworld\n"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aligned(c.in), c.want) << c.name;
    }
}

TEST(Table, TextWrittenInPiecesAlignsAsWrittenWhole) {
    const std::string text =
        "VM ID\tTIER\tSTART\tDURATION\tOCUs\n"
        "vm-\xc3\xa9t\xc3\xa9\tsmall\t2026-01-15 09:05\t1h1m\t0.50\n"
        "note without tabs\n"
        "vm-2\t\tx\t\t\n"
        "vm-33333\tlarge\t2026-01-15 23:30\t45m (running)\t-\n"
        "trailing\tpart";
    const std::string whole = aligned(text);
    // Pieces of one byte split each two-byte é between calls, so its width must come out right
    // even when its bytes arrive separately.
    for (size_t piece = 1; piece <= 7; ++piece) {
        std::ostringstream out;
        Table table(out);
        for (size_t i = 0; i < text.size(); i += piece) {
            table.write(std::string_view(text).substr(i, piece));
        }
        table.flush();
        EXPECT_EQ(out.str(), whole) << "pieces of " << piece << " bytes";
    }
}

TEST(Table, RowsJoinCellsWithTabs) {
    std::ostringstream out;
    Table table(out);
    table.row({"DATE", "TYPE", "AMOUNT"});
    table.row({"2026-01-15", "credit", "+12.50 OCU"});
    table.flush();
    EXPECT_EQ(out.str(),
              "DATE        TYPE    AMOUNT\n"
              "2026-01-15  credit  +12.50 OCU\n");
}

TEST(Table, NothingReachesTheStreamBeforeFlushAndTheTableIsReusable) {
    std::ostringstream out;
    Table table(out);
    table.write("a-long-cell\tb\n");
    EXPECT_EQ(out.str(), "");
    table.flush();
    EXPECT_EQ(out.str(), "a-long-cell  b\n");
    // Text sent straight to the stream between two flushes must land between the two tables. The
    // second table starts with fresh widths, so "c" is not padded to the width of "a-long-cell".
    out << "Total: 1\n";
    table.write("c\td\n");
    table.flush();
    // A flush with nothing pending must add nothing.
    table.flush();
    EXPECT_EQ(out.str(), "a-long-cell  b\nTotal: 1\nc  d\n");
}

// Cells are looked through a word at a time: a tab or newline is found wherever it stands.
TEST(Table, CellsOfEveryLengthAlign) {
    // The second line's cell is one wider than the first's, i + 1, so the column is i + 3 and the
    // first cell gets 3 spaces. With "\a" the cell counts i + 4 and the column is i + 6, which
    // leaves 2 spaces after it and 5 after "y".
    for (size_t i = 0; i < 20; ++i) {
        const std::string cell(i, 'x');
        EXPECT_EQ(aligned(cell + "\tend\n" + cell + "y\tz\n"),
                  cell + std::string(3, ' ') + "end\n" + cell + "y  z\n")
            << i;
        // A code point of two bytes at the end is one column wide.
        EXPECT_EQ(aligned(cell + "\xC3\xA9\tend\n" + cell + "yy\tz\n"),
                  cell + "\xC3\xA9" + std::string(3, ' ') + "end\n" + cell + "yy  z\n")
            << i;
        // A control character counts as wide as its escape (\x07) wherever it stands.
        EXPECT_EQ(
            aligned(cell + "\a\tend\n" + cell + "y\tz\n"),
            cell + "\a" + std::string(2, ' ') + "end\n" + cell + "y" + std::string(5, ' ') + "z\n")
            << i;
    }
}

// Lines that end every column could go out early, in large chunks; a held table keeps
// them until flush().
TEST(Table, AHeldTableWritesNothingBeforeFlush) {
    std::ostringstream out;
    Table table(out);
    table.hold();
    for (int i = 0; i < 20000; ++i) {
        table.write("a\tb\nline without a tab\n");
    }
    EXPECT_EQ(out.str(), "");
    table.flush();
    // Each pair of lines comes out as 5 + 19 = 24 bytes, the tab having become two spaces.
    EXPECT_EQ(out.str().size(), 20000u * std::string("a  b\nline without a tab\n").size());
}

TEST(Table, RowCellsStayOnOneLine) {
    std::ostringstream out;
    Table table(out);
    table.row({"ID", "STATE"});
    // The tab and newline inside these cells must not start a new cell or line. Once escaped, the
    // first cell is 9 wide and the one with U+2028 is 10, which sets the column at 12.
    table.row({"vm-1\tx", "run\nning"});
    table.row({"vm-2\xe2\x80\xa8", "frozen"});
    table.flush();
    EXPECT_EQ(out.str(),
              "ID          STATE\n"
              "vm-1\\x09x   run\\x0aning\n"
              "vm-2\\u2028  frozen\n");
}

// row() puts each cell in place as it escapes it: the table comes out as the text of the
// escaped cells joined by tabs would, whatever the cells hold, and after a first cell
// begun by write().
TEST(Table, RowsAlignAsTheirEscapedTextWrittenWhole) {
    const std::initializer_list<std::string_view> rows[] = {
        {"ID", "NAME", "STATE"},
        {"Zo\xc3\xab", "\x1b[2J", "ok"},
        {"vm\tx", "a\nb\rc", "\xe2\x80\xa9"},
        {"", "", ""},
        {"a cell longer than two words", "\xc2\x9b", "\xff"},
        {"alone"},
        {"vm-7", "x"},
    };
    std::ostringstream out;
    Table table(out);
    // No tab or newline follows this text, so the first cell of the first row continues it and
    // both form one cell.
    std::string text = "written before the row, and wider than any cell: ";
    table.write(text);
    for (const auto& row : rows) {
        table.row(row);
        // Empty before the first cell and a tab from then on, so no tab follows the last cell.
        std::string_view separator;
        for (std::string_view cell : row) {
            text += separator;
            text += oneLine(cell);
            separator = "\t";
        }
        text += '\n';
    }
    table.flush();
    EXPECT_EQ(out.str(), aligned(text));
}

// A mask is not as wide as the secret it hides: the columns are measured with the mask,
// in a held table and in one that goes out line by line alike. A secret across cells is
// left to the output filter.
TEST(Table, AMaskedSecretKeepsTheColumnsAligned) {
    const std::string secret = "ovx_table_0123456789abcdef";
    // The secret must be registered before the text is written. Its mask is 8 wide where the
    // secret is 26, so the first column is 10 wide and "ID" gets 8 spaces.
    addSecret(secret);
    const std::string text = "ID\tPROJECT\tSTATE\n" + secret + "\tp-" + secret + "-x\trunning\n" +
                             "vm-2\tp-2\tfrozen\n" + "no tabs " + secret + "\n" + "ovx_table_\t" +
                             "0123456789abcdef\tsplit\n";
    const std::string want =
        "ID        PROJECT       STATE\n"
        "********  p-********-x  running\n"
        "vm-2      p-2           frozen\n"
        "no tabs ********\n"
        "ovx_table_  0123456789abcdef  split\n";
    EXPECT_EQ(aligned(text), want);
    std::ostringstream out;
    Table table(out);
    table.hold();
    // Steps of 5 bytes spread each secret over several writes, and it must still be masked whole.
    for (size_t i = 0; i < text.size(); i += 5) {
        table.write(std::string_view(text).substr(i, 5));
    }
    table.flush();
    EXPECT_EQ(out.str(), want);
}

// Counts the calls that hand text to the stream.
class CountingBuf : public std::stringbuf {
public:
    int writes = 0;

protected:
    // The base version may itself call overflow() when the buffer is full, so one call from the
    // stream can count more than once.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        ++writes;
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        ++writes;
        return std::stringbuf::overflow(c);
    }
};

TEST(Table, LargeTablesAreWrittenInFewChunks) {
    CountingBuf buf;
    std::ostream out(&buf);
    Table table(out);
    const int rows = 100000;
    for (int i = 0; i < rows; ++i) {
        table.write("vm-" + std::to_string(i) + "\tsmall\t" + std::to_string(i % 7) + "\n");
    }
    // This line ends the columns of the rows above, and the plain lines after it belong to no
    // column.
    table.write("rows without tabs\n");
    for (int i = 0; i < rows; ++i) {
        table.write("plain line " + std::to_string(i) + "\n");
    }
    table.flush();
    const std::string text = buf.str();
    // Over 200,000 lines in fewer than 200 writes means more than a thousand lines to a write on
    // average, which writing line by line would far exceed.
    EXPECT_LT(buf.writes, 200);
    EXPECT_EQ(text.substr(0, 20), "vm-0      small  0\nv");
    EXPECT_NE(text.find("\nvm-99999  small  4\nrows without tabs\nplain line 0\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 18), "\nplain line 99999\n");
}

}  // namespace
}  // namespace orvex::text
