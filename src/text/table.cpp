#include "text/table.hpp"

#include <algorithm>

#include "text/quote.hpp"

namespace orvex::text {

namespace {

constexpr size_t kPadding = 2;
// Aligned output is handed to the stream in chunks of about this size.
constexpr size_t kChunk = 64 * 1024;

size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        i += std::max<size_t>(decodeUTF8(s, i, cp), 1);
    }
    return n;
}

// Numbers the blocks of tab-ended cells in the order they open, as the lines come: the
// same lines always get the same numbers.
class BlockAssigner {
public:
    explicit BlockAssigner(std::vector<size_t>& open) : open_(open) {}

    // The block of a cell in `column`: the one the column has open, or a new one, whose
    // number is then `next`.
    size_t blockOf(size_t column, size_t next) {
        if (column == open_.size()) {
            open_.push_back(next);
        }
        return open_[column];
    }

    // A line of `cells` tab-ended cells ends the blocks of the columns it lacks.
    void endLine(size_t cells) { open_.resize(std::min(open_.size(), cells)); }

private:
    std::vector<size_t>& open_;
};

}  // namespace

void Table::write(std::string_view text) {
    while (!text.empty()) {
        const size_t stop = text.find_first_of("\t\n");
        text_.append(text.substr(0, stop == std::string_view::npos ? text.size() : stop + 1));
        if (stop == std::string_view::npos) {
            return;
        }
        if (text[stop] == '\t') {
            endCell(text_.size() - 1);
        } else {
            endLine();
        }
        text.remove_prefix(stop + 1);
    }
}

void Table::row(std::initializer_list<std::string_view> cells) {
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) {
            write("\t");
        }
        write(cell);
        first = false;
    }
    write("\n");
}

void Table::flush() {
    render();
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

// A cell that ends at a tab belongs to the column of its position in the line, and to
// the block of that column that previous lines left open, or to a new one.
void Table::endCell(size_t end) {
    const size_t width = codePoints(std::string_view(text_).substr(cellStart_, end - cellStart_));
    const size_t block = BlockAssigner(openBlocks_).blockOf(lineCells_, blockWidths_.size());
    if (block == blockWidths_.size()) {
        blockWidths_.push_back(0);
    }
    blockWidths_[block] = std::max(blockWidths_[block], width);
    ++lineCells_;
    cellStart_ = end + 1;
}

// A newline closes the line; columns the line lacks end their blocks. Once no block is
// open, nothing later can change the lines so far, and they are aligned.
void Table::endLine() {
    BlockAssigner(openBlocks_).endLine(lineCells_);
    lineCells_ = 0;
    cellStart_ = text_.size();
    if (openBlocks_.empty()) {
        render();
    }
}

void Table::emit(std::string_view bytes, size_t padding) {
    pending_.append(bytes);
    pending_.append(padding, ' ');
    if (pending_.size() >= kChunk) {
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        pending_.clear();
    }
}

// Walks the buffered text again, numbering the blocks as endCell did, and pads each
// tab-ended cell to its block's width. The text after the last tab of a line is written
// as it is, and so is a last line without a newline.
void Table::render() {
    std::vector<size_t> open;
    BlockAssigner blocks(open);
    size_t opened = 0;  // blocks numbered so far
    size_t column = 0;
    std::string_view rest = text_;
    while (!rest.empty()) {
        const size_t stop = rest.find_first_of("\t\n");
        const std::string_view cell = rest.substr(0, stop);
        if (stop == std::string_view::npos) {
            emit(cell, 0);
            break;
        }
        if (rest[stop] == '\t') {
            const size_t block = blocks.blockOf(column, opened);
            opened = std::max(opened, block + 1);
            emit(cell, blockWidths_[block] + kPadding - codePoints(cell));
            ++column;
        } else {
            emit(cell, 0);
            emit("\n", 0);
            blocks.endLine(column);
            column = 0;
        }
        rest.remove_prefix(stop + 1);
    }
    text_.clear();
    blockWidths_.clear();
    openBlocks_.clear();
    cellStart_ = 0;
    lineCells_ = 0;
}

}  // namespace orvex::text
