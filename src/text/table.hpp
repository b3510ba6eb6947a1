#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::text {

// Aligns tab-separated text into columns for the listings of the program.
//
// A cell ends at a tab; the text after the last tab of a line belongs to no column and
// is written as it is. A column is a run of consecutive lines that all have a cell in
// it, as wide as its widest cell plus two spaces of padding; a line with fewer cells
// ends the runs of the columns it lacks. Widths count code points, so accented names
// line up (a byte that is not valid UTF-8 counts as one).
//
// Text may be written in any pieces. Nothing reaches the stream before flush(), except
// in large chunks once no column is open any more; after flush() the table is empty and
// can be used again. Time and memory grow linearly with the text.
class Table {
public:
    explicit Table(std::ostream& out) : out_(out) {}

    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void write(std::string_view text);

    // Writes the cells joined by tabs, and a newline.
    void row(std::initializer_list<std::string_view> cells);

    // Aligns and writes everything buffered, a last line without a newline included.
    void flush();

private:
    struct Cell {
        size_t offset;  // into text_
        size_t size;    // bytes
        size_t width;   // code points
        size_t block;   // index into blockWidths_; unused for the last cell of a line
    };
    struct Line {
        size_t firstCell;
        size_t cellCount;  // the last cell of the line is not in any column
        bool newline;
    };
    void endCell();
    void endLine(bool newline);
    void render();

    std::ostream& out_;
    std::string text_;      // every byte of the buffered lines, tabs and newlines left out
    size_t cellStart_ = 0;      // where the cell being written begins in text_
    size_t lineFirstCell_ = 0;  // index in cells_ of the first cell of the line being written
    std::vector<Cell> cells_;
    std::vector<Line> lines_;
    std::vector<size_t> blockWidths_;  // per block, the width of its widest cell
    std::vector<size_t> openBlocks_;  // per column, the block still growing
    std::string pending_;             // aligned output not yet handed to the stream
};

}  // namespace orvex::text
