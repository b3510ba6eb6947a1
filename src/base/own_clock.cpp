#include "base/own_clock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace orvex {

namespace {

// The start of a small file under /proc/self/task/<tid>/; empty when it cannot be read.
std::string taskFile(pid_t tid, const char* name) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/" + name;
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return {};
    char buffer[512];
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// "schedstat": the time on a CPU, the run delay (both in nanoseconds) and the number
// of times on a CPU; zeros when the kernel does not keep them.
struct SchedStat {
    unsigned long long ran = 0, delay = 0, slices = 0;
};

SchedStat schedStat(pid_t tid) {
    const std::string text = taskFile(tid, "schedstat");
    SchedStat s;
    const char* p = text.data();
    const char* end = p + text.size();
    for (unsigned long long* field : {&s.ran, &s.delay, &s.slices}) {
        while (p < end && *p == ' ') ++p;
        const auto [next, ec] = std::from_chars(p, end, *field);
        if (ec != std::errc{}) return {};
        p = next;
    }
    return s;
}

// The state letter of "stat", after the command name in brackets (which may hold
// anything, brackets included); 'R' is running or ready to run.
char taskState(pid_t tid) {
    const std::string text = taskFile(tid, "stat");
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

}  // namespace

OwnClock::OwnClock()
    : tid_(gettid()),
      start_(std::chrono::steady_clock::now()),
      startDelay_(schedStat(tid_).delay) {}

std::chrono::nanoseconds OwnClock::elapsed() const {
    const auto wall = std::chrono::steady_clock::now() - start_;
    const auto delay = std::chrono::nanoseconds(schedStat(tid_).delay) - startDelay_;
    return delay > wall ? std::chrono::nanoseconds(0) : wall - delay;
}

OwnClock::Progress OwnClock::progress() const {
    const SchedStat s = schedStat(tid_);
    return {std::chrono::nanoseconds(s.ran), s.slices, taskState(tid_) == 'R'};
}

bool OwnClock::waitingForCPU(const Progress& before) const {
    const Progress now = progress();
    // A thread has had a CPU at least once: no slices means the kernel keeps no count.
    return before.slices != 0 && before.readyToRun && now.readyToRun &&
           now.slices == before.slices && now.ran == before.ran;
}

}  // namespace orvex
