#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/secrets.hpp"

namespace orvex::text {

// Aligns tab-separated text into columns for the listings of the program.
//
// A cell ends at a tab; the text after the last tab of a line belongs to no column and
// is written as it is. A column is a run of consecutive lines that all have a cell in
// it, as wide as its widest cell plus two spaces of padding; a line with fewer cells
// ends the runs of the columns it lacks. Widths count code points, so accented names
// line up, and a control character counts as wide as the escape it is shown as on the
// terminal (control_escape.hpp); another byte that is not valid UTF-8 counts as one.
//
// The secrets the program sent (secrets.hpp) are masked before the cells are measured,
// so a mask lines up like any other text.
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

    // Writes the cells joined by tabs, and a newline; a tab or line break inside a cell is
    // shown as an escape (oneLine, control_escape.hpp).
    void row(std::initializer_list<std::string_view> cells);

    // Writes nothing at all before flush(), for output that must not appear unless
    // everything that comes before the flush succeeds.
    void hold() { holding_ = true; }

    // Aligns and writes everything buffered, a last line without a newline included.
    void flush();

    // Forgets everything written since the last flush, as if it had never been: for held
    // text that turns out not to be wanted after all.
    void discard();

private:
    class Renderer;

    std::string_view cellAt(size_t end) const {
        return std::string_view(text_).substr(cellStart_, end - cellStart_);
    }
    void endCell(size_t end, size_t width);
    void endLine();
    void render();
    void maskSecrets();
    void emit(std::string_view bytes, size_t padding);
    void sendPending();

    std::ostream& out_;
    // Every byte of the buffered lines, tabs and newlines included. Cells are found again
    // when rendering rather than kept as a list, so a table costs little more than its text.
    // Whole lines are kept in blocks of about a megabyte (`full_`, then `text_`), so a
    // long table is never copied to grow.
    std::vector<std::string> full_;
    std::string text_;
    size_t cellStart_ = 0;             // where the cell being written begins in text_
    size_t lineCells_ = 0;             // tab-ended cells of the line being written
    std::vector<size_t> blockWidths_;  // per block, in order of opening, its widest cell
    std::vector<size_t> openBlocks_;   // per column, the block still growing
    std::unique_ptr<char[]> pending_;  // aligned output not yet handed to the stream
    size_t pendingRoom_ = 0;
    size_t pendingSize_ = 0;
    SecretFinder secrets_;
    bool holding_ = false;
};

}  // namespace orvex::text
