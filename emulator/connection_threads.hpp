#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace orvex::emulator {

// Serves each connection in a thread of its own. The HTTP library's pool has a few threads
// for all connections, so a few clients that send slowly would hold every one of them while
// everybody else waited; here they hold only their own, and how many a client may have is
// limited where connections are taken in (LimitedServer).
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads() = default;
    ~ConnectionThreads() override;
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Waits for every connection to end.
    void shutdown() override;

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mu_;
    std::list<Running> running_;
};

}  // namespace orvex::emulator
