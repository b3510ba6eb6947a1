#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvex::e2e {

inline constexpr size_t kScreenColumns = 80;

// A screen of kScreenColumns columns that knows what a progress line may send: text,
// carriage return, line feed, erase to the end of the line, and hiding and showing the
// cursor. A character written past the last column wraps to the next row; rows never
// scroll away; anything else is recorded as unknown. It also keeps a log of what happened
// on it that the final screen no longer shows: each hiding and showing of the cursor, and
// each text erased.
class Screen {
public:
    void feed(const std::string& bytes);

    // The rows with anything on them, blanks at the end of each removed.
    std::vector<std::string> text() const;
    size_t row() const { return row_; }
    size_t column() const { return column_; }
    bool cursorShown() const { return cursorShown_; }
    const std::string& unknown() const { return unknown_; }
    // One line each, in order: "hide cursor", "show cursor", "row N erased: TEXT" (rows
    // count from 0; only erasures that removed text, blanks at its end cut).
    const std::vector<std::string>& events() const { return events_; }

private:
    size_t escape(const std::string& bytes, size_t i);
    void eraseToEnd();
    void put(char c);
    std::string& rowText();

    std::vector<std::string> rows_;
    size_t row_ = 0;
    size_t column_ = 0;
    bool cursorShown_ = true;
    std::string unknown_;
    std::vector<std::string> events_;
};

}  // namespace orvex::e2e
