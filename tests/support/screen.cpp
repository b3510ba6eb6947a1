/*
 * Replays terminal output onto a grid of padded rows. feed() sorts the bytes: printable ones go
 * through put(), control bytes move the cursor, and escape() consumes a known sequence whole.
 * rowText() creates rows on demand, so line feeds alone add none.
 */
#include "support/screen.hpp"

#include <string>
#include <utility>

namespace orvex::e2e {

void Screen::feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b') {
            i = escape(bytes, i);
        } else if (c == '\r') {
            column_ = 0;
        } else if (c == '\n') {
            ++row_;
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            put(c);
        } else {
            unknown_ += c;
        }
    }
}

std::vector<std::string> Screen::text() const {
    std::vector<std::string> out;
    for (std::string row : rows_) {
        // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
        // erased.
        row.erase(row.find_last_not_of(' ') + 1);
        out.push_back(row);
    }
    while (!out.empty() && out.back().empty()) {
        out.pop_back();
    }
    return out;
}

size_t Screen::escape(const std::string& bytes, size_t i) {
    for (const auto& [sequence, action] :
         {std::pair{"\x1b[K", 0}, {"\x1b[?25l", 1}, {"\x1b[?25h", 2}}) {
        if (bytes.compare(i, std::string(sequence).size(), sequence) == 0) {
            if (action == 0) {
                eraseToEnd();
            } else {
                cursorShown_ = action == 2;
                events_.push_back(cursorShown_ ? "show cursor" : "hide cursor");
            }
            return i + std::string(sequence).size() - 1;
        }
    }
    // Only the escape byte is consumed, so the rest of an unknown sequence is drawn as text:
    // ESC[2J leaves "[2J".
    unknown_ += "\\e";
    return i;
}

void Screen::eraseToEnd() {
    std::string& row = rowText();
    std::string erased = row.substr(column_);
    erased.erase(erased.find_last_not_of(' ') + 1);
    if (!erased.empty()) {
        events_.push_back("row " + std::to_string(row_) + " erased: " + erased);
    }
    row.replace(column_, kScreenColumns - column_, kScreenColumns - column_, ' ');
}

void Screen::put(char c) {
    // Wraps only when another character comes: after exactly 80, a carriage return still returns
    // to the start of the same row.
    if (column_ == kScreenColumns) {
        column_ = 0;
        ++row_;
    }
    rowText()[column_++] = c;
}

std::string& Screen::rowText() {
    while (rows_.size() <= row_) {
        rows_.emplace_back(kScreenColumns, ' ');
    }
    return rows_[row_];
}

}  // namespace orvex::e2e
