#include "text/table.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/prefault.hpp"
#include "text/control_escape.hpp"
#include "text/word_scan.hpp"

namespace orvex::text {

namespace {

constexpr size_t kPadding = 2;
// Aligned output is handed to the stream in chunks of about this size.
constexpr size_t kChunk = 64 * 1024;
// The buffered text moves to a new block at the first line end past this size.
constexpr size_t kBlock = 1024 * 1024;
// The first block grows as a string does, but only up to this size: each doubling is a
// fresh mapping whose every page faults in, which for a megabyte costs more than the
// whole listing's work. A short table stays in it; a long one goes on in whole blocks.
constexpr size_t kFirstBlock = 64 * 1024;

// Where the cell at the start of `s` ends.
size_t cellEnd(std::string_view s) {
    namespace ws = word_scan;
    size_t i = 0;
    if constexpr (ws::kUsable) {
        for (; i + 8 <= s.size(); i += 8) {
            const uint64_t w = ws::load(s.data() + i);
            const uint64_t stop = ws::equal(w, '\t') | ws::equal(w, '\n');
            if (stop != 0) {
                return i + ws::lowest(stop);
            }
        }
    }
    for (; i < s.size(); ++i) {
        if (s[i] == '\t' || s[i] == '\n') {
            return i;
        }
    }
    return std::string_view::npos;
}

// How wide a cell shows once its control characters are escaped: most cells are
// printable ASCII, and then the width is the size.
size_t shownWidth(std::string_view s) {
    if (isPrintableASCII(s)) {
        return s.size();
    }
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            ++i;
            ++n;
            continue;
        }
        size_t length = 1;
        n += escapedWidthAt(s, i, length);
        i += length;
    }
    return n;
}

// Where the cell at the start of `s` ends, as cellEnd, and in `width` how wide it shows:
// a cell is nearly always printable ASCII, which the same look at each word that finds
// its end tells.
size_t cellEndAndWidth(std::string_view s, size_t& width) {
    namespace ws = word_scan;
    size_t i = 0;
    if constexpr (ws::kUsable) {
        for (; i + 8 <= s.size(); i += 8) {
            const uint64_t suspects = escapeSuspects(ws::load(s.data() + i));
            if (suspects != 0) {
                i += ws::lowest(suspects);
                break;
            }
        }
    }
    // What comes before i is printable ASCII: the cell ends at the first byte that is not,
    // if that is a tab or a newline.
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\t' || c == '\n') {
            width = i;
            return i;
        }
        if (c < 0x20 || c >= 0x7f) {
            break;
        }
    }
    const size_t stop = cellEnd(s.substr(i));
    const size_t end = stop == std::string_view::npos ? stop : i + stop;
    width = shownWidth(s.substr(0, end));
    return end;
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
        const size_t stop = cellEnd(text);
        text_.append(text.substr(0, stop == std::string_view::npos ? text.size() : stop + 1));
        if (stop == std::string_view::npos) {
            return;
        }
        if (text[stop] == '\t') {
            const size_t end = text_.size() - 1;
            endCell(end, shownWidth(cellAt(end)));
        } else {
            endLine();
        }
        text.remove_prefix(stop + 1);
    }
}

// The same as writing the escaped cells joined by tabs, but each cell goes into the
// buffer as it is escaped, and where it ends is known without looking for its tab.
void Table::row(std::initializer_list<std::string_view> cells) {
    if (cells.size() == 0) {
        write("\n");
        return;
    }
    size_t left = cells.size();
    for (std::string_view cell : cells) {
        const size_t start = text_.size();
        const bool plain = isPrintableASCII(cell);
        if (plain) {
            text_.append(cell);
        } else {
            appendOneLine(text_, cell);
        }
        if (--left == 0) {
            text_ += '\n';
            endLine();
            break;
        }
        text_ += '\t';
        // Text written before the row may have begun the first cell.
        const size_t end = text_.size() - 1;
        endCell(end, plain && cellStart_ == start ? cell.size() : shownWidth(cellAt(end)));
    }
}

void Table::flush() {
    render();
    sendPending();
}

void Table::discard() {
    full_.clear();
    text_.clear();
    pendingSize_ = 0;
    blockWidths_.clear();
    openBlocks_.clear();
    cellStart_ = 0;
    lineCells_ = 0;
}

// A cell that ends at a tab belongs to the column of its position in the line, and to
// the block of that column that previous lines left open, or to a new one.
void Table::endCell(size_t end, size_t width) {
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
    if (openBlocks_.empty() && !holding_) {
        render();
    } else if (text_.size() >= (full_.empty() ? kFirstBlock : kBlock)) {
        full_.push_back(std::move(text_));
        text_ = std::string();
        // The table is long: the next block will be filled, so its pages are mapped in
        // one call rather than one fault at a time.
        text_.reserve(kBlock + kBlock / 8);
        prefaultBuffer(text_.data(), text_.capacity());
    }
    cellStart_ = text_.size();
}

// Every cell of the table comes here: it is copied into room set aside once, with no
// growth to check for.
void Table::emit(std::string_view bytes, size_t padding) {
    const size_t n = bytes.size() + padding;
    if (pendingRoom_ - pendingSize_ < n) {
        sendPending();
        if (pendingRoom_ < n) {
            pendingRoom_ = std::max(n, kChunk);
            pending_ = std::make_unique_for_overwrite<char[]>(pendingRoom_);
        }
    }
    char* at = pending_.get() + pendingSize_;
    std::memcpy(at, bytes.data(), bytes.size());
    std::memset(at + bytes.size(), ' ', padding);
    pendingSize_ += n;
}

void Table::sendPending() {
    if (pendingSize_ > 0) {
        out_.write(pending_.get(), static_cast<std::streamsize>(pendingSize_));
        pendingSize_ = 0;
    }
}

// Walks the buffered text again, numbering the blocks as endCell did, and pads each
// tab-ended cell to its block's width. The text after the last tab of a line is written
// as it is, and so is a last line without a newline.
class Table::Renderer {
public:
    // A measuring renderer writes nothing: it widens each block to its widest cell.
    Renderer(Table& table, bool measuring) : table_(table), blocks_(open_), measuring_(measuring) {}

    void walk(std::string_view rest) {
        while (!rest.empty()) {
            size_t shown = 0;
            const size_t stop = cellEndAndWidth(rest, shown);
            const std::string_view cell = rest.substr(0, stop);
            if (stop == std::string_view::npos) {
                if (!measuring_) {
                    table_.emit(cell, 0);
                }
                break;
            }
            if (rest[stop] == '\t') {
                const size_t block = blocks_.blockOf(column_, opened_);
                opened_ = std::max(opened_, block + 1);
                size_t& width = table_.blockWidths_[block];
                if (measuring_) {
                    width = std::max(width, shown);
                } else {
                    table_.emit(cell, width + kPadding - shown);
                }
                ++column_;
            } else if (measuring_) {
                blocks_.endLine(column_);
                column_ = 0;
            } else {
                table_.emit(rest.substr(0, stop + 1), 0);  // with its newline
                blocks_.endLine(column_);
                column_ = 0;
            }
            rest.remove_prefix(stop + 1);
        }
    }

private:
    Table& table_;
    std::vector<size_t> open_;
    BlockAssigner blocks_;
    bool measuring_;
    size_t opened_ = 0;  // blocks numbered so far
    size_t column_ = 0;
};

// A mask is not as wide as the secret it hides: where one was put in, the blocks are
// measured again. A secret that runs across cells is left to the output filter, which
// masks it all the same: masking it here would take the separators with it.
void Table::maskSecrets() {
    bool masked = false;
    for (std::string& full : full_) {
        masked = text::maskSecrets(full, secrets_, "\t\n") || masked;
    }
    masked = text::maskSecrets(text_, secrets_, "\t\n") || masked;
    if (!masked) {
        return;
    }
    std::fill(blockWidths_.begin(), blockWidths_.end(), 0);
    Renderer measurer(*this, true);
    for (const std::string& full : full_) {
        measurer.walk(full);
    }
    measurer.walk(text_);
}

void Table::render() {
    maskSecrets();
    Renderer renderer(*this, false);
    for (const std::string& full : full_) {
        renderer.walk(full);
    }
    renderer.walk(text_);
    full_.clear();
    text_.clear();
    blockWidths_.clear();
    openBlocks_.clear();
    cellStart_ = 0;
    lineCells_ = 0;
}

}  // namespace orvex::text
