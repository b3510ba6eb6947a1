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

// The live progress of a wait, on standard error: one plain line each time the counts or
// the status change, no carriage returns or escapes.
class ProgressLine {
public:
    // `err` is where it writes, `fd` that stream's descriptor (to tell a terminal).
    ProgressLine(std::ostream& err, int fd);
    ~ProgressLine();  // as clear()
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const ProgressState& state);
    // Leaves nothing live behind; plain lines stay. Called before the final report and
    // on Ctrl-C.
    void clear();

private:
    std::ostream& err_;
    std::string last_;  // the line shown last, so an unchanged state shows nothing
};

}  // namespace orvex::term
