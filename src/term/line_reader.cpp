/*
 * Splits the bytes of a descriptor into lines, refilling a buffer that outlives each call, so text
 * read past one newline serves the next call.
 */
#include "term/line_reader.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/system_message.hpp"

namespace orvex::term {

namespace {

constexpr size_t kChunk = 4096;

}  // namespace

Result<LineReader::Line> LineReader::readLine() {
    size_t scanned = 0;
    for (;;) {
        const size_t newline = buffer_.find('\n', scanned);
        if (newline != std::string::npos) {
            Line line{buffer_.substr(0, newline), true};
            buffer_.erase(0, newline + 1);
            return line;
        }
        // What is buffered holds no newline, so the next search starts at the new bytes.
        scanned = buffer_.size();
        char chunk[kChunk];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(systemMessage(errno));
        }
        if (n == 0) {
            // A moved-from string has unspecified contents; clearing it makes a further call at
            // the end of input start empty.
            Line line{std::move(buffer_), false};
            buffer_.clear();
            return line;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace orvex::term
