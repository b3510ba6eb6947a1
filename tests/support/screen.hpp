#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvex::e2e {

inline constexpr size_t kScreenColumns = 80;

// A screen of kScreenColumns columns that knows what a progress line may send: text,
// carriage return, line feed, erase to the end of the line, and hiding and showing the
// cursor. A character written past the last column wraps to the next row; anything else
// is recorded as unknown.
class Screen {
public:
    void feed(const std::string& bytes);

    // The rows with anything on them, blanks at the end of each removed.
    std::vector<std::string> text() const;
    size_t row() const { return row_; }
    size_t column() const { return column_; }
    bool cursorShown() const { return cursorShown_; }
    const std::string& unknown() const { return unknown_; }

private:
    size_t escape(const std::string& bytes, size_t i);
    void put(char c);
    std::string& rowText();

    std::vector<std::string> rows_;
    size_t row_ = 0;
    size_t column_ = 0;
    bool cursorShown_ = true;
    std::string unknown_;
};

}  // namespace orvex::e2e
