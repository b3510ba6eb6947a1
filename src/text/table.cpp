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

}  // namespace

void Table::write(std::string_view text) {
    while (!text.empty()) {
        const size_t stop = text.find_first_of("\t\n");
        text_.append(text.substr(0, stop));
        if (stop == std::string_view::npos) {
            return;
        }
        if (text[stop] == '\t') {
            endCell();
        } else {
            endLine(true);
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
    if (cellStart_ < text_.size() || lineFirstCell_ < cells_.size()) {
        endLine(false);
    }
    openBlocks_.clear();
    render();
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

// A cell that ends at a tab belongs to the column of its position in the line, and to
// the block of that column that previous lines left open, or to a new one.
void Table::endCell() {
    const size_t column = cells_.size() - lineFirstCell_;
    const size_t size = text_.size() - cellStart_;
    const size_t width = codePoints(std::string_view(text_).substr(cellStart_, size));
    if (column == openBlocks_.size()) {
        openBlocks_.push_back(blockWidths_.size());
        blockWidths_.push_back(0);
    }
    const size_t block = openBlocks_[column];
    blockWidths_[block] = std::max(blockWidths_[block], width);
    cells_.push_back({cellStart_, size, width, block});
    cellStart_ = text_.size();
}

// The text after the last tab closes the line; columns the line lacks end their blocks.
// Once no block is open, nothing later can change the lines so far, and they are aligned.
void Table::endLine(bool newline) {
    cells_.push_back({cellStart_, text_.size() - cellStart_, 0, 0});
    const size_t cellCount = cells_.size() - lineFirstCell_;
    lines_.push_back({lineFirstCell_, cellCount, newline});
    openBlocks_.resize(std::min(openBlocks_.size(), cellCount - 1));
    cellStart_ = text_.size();
    lineFirstCell_ = cells_.size();
    if (openBlocks_.empty()) {
        render();
        if (pending_.size() >= kChunk) {
            out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
            pending_.clear();
        }
    }
}

void Table::render() {
    for (const Line& line : lines_) {
        const size_t last = line.firstCell + line.cellCount - 1;
        for (size_t i = line.firstCell; i < last; ++i) {
            const Cell& cell = cells_[i];
            pending_.append(text_, cell.offset, cell.size);
            pending_.append(blockWidths_[cell.block] + kPadding - cell.width, ' ');
        }
        pending_.append(text_, cells_[last].offset, cells_[last].size);
        if (line.newline) {
            pending_ += '\n';
        }
    }
    text_.clear();
    cells_.clear();
    lines_.clear();
    blockWidths_.clear();
    cellStart_ = 0;
    lineFirstCell_ = 0;
}

}  // namespace orvex::text
