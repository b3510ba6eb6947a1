#include "task_time.hpp"

namespace orvex::emulator {

namespace {

// FNV-1a: the same on every machine and every run, unlike std::hash.
std::uint64_t fnv1a(const std::string& text, std::uint64_t hash = 14695981039346656037ULL) {
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

// Spreads every bit of the hash over all the others (splitmix64's finish), so that the low
// bits, which FNV leaves weak, are as good as the high ones.
std::uint64_t mix(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

std::int64_t simulatedTaskMs(std::int64_t usualMs, const std::string& jobId,
                             const std::string& vmId, std::size_t task) {
    std::uint64_t hash = mix(fnv1a(jobId + '\n' + vmId + '\n' + std::to_string(task)));
    // The low bits pick the kind of task, the high bits where it falls in its range.
    bool slow = hash % 4 == 0;
    double within = static_cast<double>((hash >> 32) % 1000) / 1000.0;
    double times = slow ? 2.0 + 6.0 * within : 1.0 + within;
    return static_cast<std::int64_t>(static_cast<double>(usualMs) * times);
}

}  // namespace orvex::emulator
