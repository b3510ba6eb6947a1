#include "term/progress.hpp"

#include <ostream>

#include "text/control_escape.hpp"

namespace orvex::term {

namespace {

// "job job-1: running, 2/3 completed, 1 failed"; a swarm has no counts.
std::string plainLine(const ProgressState& state) {
    std::string line = text::oneLine(state.what) + ": " + text::oneLine(state.status);
    if (state.total > 0) {
        line += ", " + std::to_string(state.completed) + "/" + std::to_string(state.total) +
                " completed, " + std::to_string(state.failed) + " failed";
    }
    return line;
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, int /*fd*/) : err_(err) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(const ProgressState& state) {
    std::string line = plainLine(state);
    if (line == last_) {
        return;
    }
    err_ << line << "\n";
    err_.flush();
    last_ = std::move(line);
}

void ProgressLine::clear() { err_.flush(); }

}  // namespace orvex::term
