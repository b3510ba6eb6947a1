#pragma once

#include <string>

#include "base/error.hpp"

namespace orvex::term {

// Lines from a file descriptor (standard input in the program) through one buffer that
// every prompt of a run shares, so lines that arrive together on a pipe each reach the
// prompt that asks for them. A refill is a single read(): on a terminal in line mode
// that yields at most the line just typed, so nothing typed later is taken in early.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    struct Line {
        std::string text;  // without the newline
        bool complete;     // false: the input ended before a newline came
    };

    // The next line. At the end of the input, what came before it (possibly nothing)
    // with complete false. Fails only when reading fails, with the system's text.
    Result<Line> readLine();

    int fd() const { return fd_; }

private:
    int fd_;
    std::string buffer_;  // read but not yet handed out
};

}  // namespace orvex::term
