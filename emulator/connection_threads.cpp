#include "connection_threads.hpp"

#include <system_error>

namespace orvex::emulator {

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    std::erase_if(running_, [](Running& r) {
        if (!r.done->load()) {
            return false;
        }
        r.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        running_.push_back({std::thread([fn, done] {
                                fn();
                                done->store(true);
                            }),
                            done});
    } catch (const std::system_error&) {
        // No thread to be had: served here, holding up the next accept, rather than dropped
        // with its socket left open.
        fn();
    }
}

void ConnectionThreads::shutdown() {
    std::list<Running> running;
    {
        std::lock_guard lock(mu_);
        running.swap(running_);
    }
    for (auto& r : running) {
        r.thread.join();
    }
}

}  // namespace orvex::emulator
