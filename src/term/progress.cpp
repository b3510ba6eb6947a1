#include "term/progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "term/output_filter.hpp"
#include "text/control_escape.hpp"
#include "text/utf8.hpp"

namespace orvex::term {

namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Back to the start of the line and erase it to its end.
constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr std::string_view kEraseAndShow = "\r\x1b[K\x1b[?25h";

constexpr int64_t kBarCells = 20;
// When the terminal does not say how wide it is.
constexpr size_t kDefaultWidth = 80;
constexpr std::string_view kEllipsis = "...";

// The descriptor of the live line while its cursor is hidden, for clearFromSignal().
std::atomic<int> gLiveFd{-1};

bool redrawsInPlace(int fd) {
    if (isatty(fd) == 0) {
        return false;
    }
    const char* term = std::getenv("TERM");
    return term == nullptr || std::string_view(term) != "dumb";
}

// The columns the line may fill: one fewer than the terminal has, so that the cursor
// never reaches the last column, where some terminals wrap at once.
size_t usableColumns(int fd) {
    winsize size{};
    const size_t width =
        ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kDefaultWidth;
    return width - 1;
}

// A text of the service, on one line and unable to drive the terminal: the live line
// goes past the output filter, which would otherwise escape its controls.
std::string shown(std::string_view text) { return text::escapeControls(text::oneLine(text)); }

// Columns a shown text takes at most: one for ASCII, two for anything else, as wide
// characters take.
size_t columnsOf(std::string_view text, size_t i, size_t& length) {
    char32_t cp = 0;
    length = std::max<size_t>(1, text::decodeUTF8(text, i, cp));
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
}

size_t columns(std::string_view text) {
    size_t total = 0;
    size_t length = 0;
    for (size_t i = 0; i < text.size(); i += length) {
        total += columnsOf(text, i, length);
    }
    return total;
}

// The start of text that fits in `limit` columns, cut between characters.
std::string_view cutTo(std::string_view text, size_t limit) {
    size_t used = 0;
    size_t length = 0;
    size_t i = 0;
    for (; i < text.size(); i += length) {
        const size_t width = columnsOf(text, i, length);
        if (used + width > limit) {
            break;
        }
        used += width;
    }
    return text.substr(0, i);
}

// Whole seconds the way durations are written on the command line: "0s", "59s", "1m5s",
// "1h0m5s".
std::string elapsedText(std::chrono::milliseconds elapsed) {
    const int64_t seconds = std::max<int64_t>(0, elapsed.count() / 1000);
    std::string out;
    if (seconds >= 3600) {
        out += std::to_string(seconds / 3600) + "h";
    }
    if (seconds >= 60) {
        out += std::to_string(seconds / 60 % 60) + "m";
    }
    return out + std::to_string(seconds % 60) + "s";
}

std::string headOf(const ProgressState& state) {
    return shown(state.what) + ": " + shown(state.status);
}

std::string countsOf(const ProgressState& state) {
    return std::to_string(state.completed) + "/" + std::to_string(state.total) + " done, " +
           std::to_string(state.failed) + " failed";
}

// '#' for each share of completed VMs, 'x' for the failed ones, '.' for those to come.
// Counts the service gives out of range are held to the bar's ends.
std::string barOf(const ProgressState& state) {
    const int64_t total = state.total;
    const int64_t failed = std::clamp<int64_t>(state.failed, 0, total);
    const int64_t ended = std::clamp<int64_t>(state.completed, 0, total - failed) + failed;
    const int64_t filled = ended * kBarCells / total;
    // A failure shows even when it is less than a cell's share, if any cell is filled.
    const int64_t failedCells =
        failed == 0 ? 0 : std::min(std::max<int64_t>(failed * kBarCells / total, 1), filled);
    return "[" + std::string(static_cast<size_t>(filled - failedCells), '#') +
           std::string(static_cast<size_t>(failedCells), 'x') +
           std::string(static_cast<size_t>(kBarCells - filled), '.') + "]";
}

std::string plainLine(const ProgressState& state) {
    if (state.total <= 0) {
        return headOf(state);
    }
    return headOf(state) + ", " + countsOf(state);
}

// The live line in at most `limit` columns: whole if it fits, else without its bar, else
// with the start shortened so that the counts and the time stay in view.
std::string liveLine(const ProgressState& state, size_t limit) {
    const std::string head = headOf(state);
    std::string tail = elapsedText(state.elapsed);
    if (state.total > 0) {
        tail = countsOf(state) + ", " + tail;
        const std::string whole = head + " " + barOf(state) + " " + tail;
        if (columns(whole) <= limit) {
            return whole;
        }
    }
    tail = ", " + tail;
    if (columns(head) + tail.size() <= limit) {
        return head + tail;
    }
    if (tail.size() + kEllipsis.size() < limit) {
        return std::string(cutTo(head, limit - tail.size() - kEllipsis.size())) +
               std::string(kEllipsis) + tail;
    }
    return std::string(cutTo(head + tail, limit));
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, int fd)
    : err_(err), fd_(fd), live_(redrawsInPlace(fd)) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(const ProgressState& state) {
    if (live_) {
        showLive(state);
    } else {
        showPlain(state);
    }
}

void ProgressLine::showPlain(const ProgressState& state) {
    std::string line = plainLine(state);
    if (line == last_) {
        return;
    }
    err_ << line << "\n";
    err_.flush();
    last_ = std::move(line);
}

void ProgressLine::showLive(const ProgressState& state) {
    std::string line = liveLine(state, usableColumns(fd_));
    if (drawn_ && line == last_) {
        return;
    }
    std::string bytes;
    if (!drawn_) {
        bytes = kHideCursor;
        drawn_ = true;
        gLiveFd.store(fd_);
    }
    bytes += kEraseLine;
    bytes += line;
    put(bytes);
    last_ = std::move(line);
}

void ProgressLine::clear() {
    if (!drawn_) {
        return;
    }
    put(std::string(kEraseAndShow));
    gLiveFd.store(-1);
    drawn_ = false;
    last_.clear();
}

void ProgressLine::clearFromSignal() noexcept {
    const int fd = gLiveFd.exchange(-1);
    if (fd < 0) {
        return;
    }
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(fd, kEraseAndShow.data(), kEraseAndShow.size());
    errno = saved;
}

// The line's escapes pass the output filter as they are; the service's texts in it are
// escaped already.
void ProgressLine::put(const std::string& bytes) {
    const VerbatimOutput verbatim(err_);
    err_ << bytes;
    err_.flush();
}

}  // namespace orvex::term
