#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace orvex::term {

// What a wait shows: the status the service gives, and for a job its counts.
struct ProgressState {
    std::string what;       // "job job-123" or "swarm swarm-9": what is waited for
    std::string status;     // as the service gives it: "pending", "running", ...
    int64_t completed = 0;  // a job's counts; total 0: no counts (a swarm)
    int64_t failed = 0;
    int64_t total = 0;
    std::chrono::milliseconds elapsed{0};
};

// The live progress of a wait, on standard error. On a terminal: one line redrawn in
// place (counts completed/failed/total, a bar, the elapsed time), the cursor hidden
// while it shows; not a terminal: one plain line each time the counts or the status
// change, no carriage returns or escapes. Colour only on a terminal and never with
// NO_COLOR set (if colour is used at all).
//
// On a terminal the line reads
//     job job-123: running [##########xxxxx.....] 2/4 done, 1 failed, 1m5s
// ('#' completed, 'x' failed, '.' still to come) and a swarm's
//     swarm swarm-9: pending, 12s
// It is kept shorter than the terminal is wide, so that it never wraps: the bar goes
// first, then the start of the line is shortened. Not a terminal (or TERM=dumb), each
// change is one line:
//     job job-123: running, 2/3 done, 0 failed
//     swarm swarm-9: pending
// The texts the service gives are shown on one line with their control characters
// escaped. Only one line is live at a time in a program.
class ProgressLine {
public:
    // `err` is where it writes, `fd` that stream's descriptor (to tell a terminal).
    ProgressLine(std::ostream& err, int fd);
    ~ProgressLine();  // as clear()

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const ProgressState& state);
    // Erases the live line and shows the cursor again, leaving nothing behind on the
    // screen; plain lines stay. Called before the final report and on Ctrl-C. A second
    // call does nothing; a show() after it draws the line afresh.
    void clear();

    // For a signal handler that ends the program before clear() can run: erases the
    // live line and shows the cursor again with write(2) on its descriptor, if a line
    // is live. Async-signal-safe; afterwards only clear() is expected.
    static void clearFromSignal() noexcept;

private:
    void showLive(const ProgressState& state);
    void showPlain(const ProgressState& state);
    void put(const std::string& bytes);

    std::ostream& err_;
    int fd_;
    bool live_;           // a terminal that takes the line redrawn in place
    bool drawn_ = false;  // the cursor is hidden and a line may be on the screen
    std::string last_;    // what was last drawn or printed
};

}  // namespace orvex::term
