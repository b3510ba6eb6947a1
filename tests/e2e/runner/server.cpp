/*
 * Runs an HTTP service on the loopback address that replies from a scripted table and keeps a copy
 * of what it was asked. start() binds a port and listens on a thread of its own; the library's
 * workers then enter handle(), which gets its reply from take() and carries it out after the lock
 * is released. One mutex guards replies, recorded and stopping. stop() sets the flag and wakes the
 * waiting handlers before it joins the thread, which would otherwise wait for them.
 */
#include "server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace orvex::e2e {

namespace {

// Asks the kernel for the socket's own port, or its peer's, and returns it in host byte order. A
// descriptor that is no socket, has no peer or is not IPv4 gives -1, so dropConnection() can try
// whatever is open in the process.
int localPort(int fd, bool peer) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0 || addr.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(addr.sin_port);
}

// The library gives a handler no way to drop its connection, so find the accepted
// socket by its two ports and shut it down; the reply written afterwards goes nowhere.
void dropConnection(int serverPort, int clientPort) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        int fd = std::atoi(it->path().filename().c_str());
        // The accepted socket has the service's port on its own side and the client's on the
        // other. The listening socket has no peer, and a client socket in this same process has
        // the two swapped, so neither matches.
        if (localPort(fd, false) == serverPort && localPort(fd, true) == clientPort) {
            // The library still owns the descriptor, so it is shut down but not closed; closing it
            // here would free the number for reuse while the library goes on using it.
            shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The sizes are compared first because strncasecmp looks at name.size() characters only:
        // "Content" would otherwise match "Content-Type".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

struct ScriptedServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, std::deque<Reply>> replies;
    std::vector<RecordedRequest> recorded;

    Reply take(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        RecordedRequest r{req.method, req.target, {}, req.body};
        for (const auto& [key, value] : req.headers) {
            r.headers.emplace_back(key, value);
        }
        recorded.push_back(std::move(r));
        auto it = replies.find({req.method, req.target});
        if (it == replies.end()) {
            return Reply{.status = 404};
        }
        // The queue is not empty here: add() creates it with one reply, and the last one is not
        // popped. With A and B queued, three requests get A, B, B.
        Reply reply = it->second.front();
        if (it->second.size() > 1) {
            it->second.pop_front();
        }
        return reply;
    }

    // Waits until the run ends, or for the given time; false when the run ended.
    bool waitFor(std::optional<double> seconds) {
        std::unique_lock lock(mutex);
        if (!seconds) {
            wake.wait(lock, [this] { return stopping; });
            return false;
        }
        // wait_for returns the predicate's value, true once stopping is set, so the negation gives
        // true for a wait that ran its full time.
        return !wake.wait_for(lock, std::chrono::duration<double>(*seconds),
                              [this] { return stopping; });
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        Reply reply = take(req);
        // A stall wins over the other settings; a delay runs before close, so the two together
        // drop the connection late.
        if (reply.stall) {
            waitFor(std::nullopt);
            dropConnection(port, req.remote_port);
            return;
        }
        if (reply.delaySeconds > 0 && !waitFor(reply.delaySeconds)) {
            dropConnection(port, req.remote_port);
            return;
        }
        if (reply.close) {
            dropConnection(port, req.remote_port);
            return;
        }
        res.status = reply.status;
        std::string contentType = "text/plain";
        for (const auto& [key, value] : reply.headers) {
            if (reply.endless && strcasecmp(key.c_str(), "Content-Type") == 0) {
                contentType = value;  // the provider below sets it
            } else {
                res.set_header(key, value);
            }
        }
        if (!reply.endless) {
            res.body = reply.body;
            return;
        }
        // An empty body would leave the provider nothing to write, so a single x is repeated
        // instead.
        std::string piece = reply.body.empty() ? std::string("x") : reply.body;
        // Ends when a write fails, that is once the client has hung up, or at the run's end.
        res.set_chunked_content_provider(contentType, [this, piece](size_t, httplib::DataSink& sink) {
            return !isStopping() && sink.write(piece.data(), piece.size());
        });
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

ScriptedServer::ScriptedServer() : impl_(std::make_unique<Impl>()) {}

ScriptedServer::~ScriptedServer() { stop(); }

Outcome<int> ScriptedServer::start() {
    Impl& s = *impl_;
    s.server.new_task_queue = [] { return new httplib::ThreadPool(4); };
    s.server.set_keep_alive_timeout(1);
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    const char* all = R"([\s\S]*)";
    s.server.Get(all, handler);
    s.server.Post(all, handler);
    s.server.Put(all, handler);
    s.server.Patch(all, handler);
    s.server.Delete(all, handler);
    s.server.Options(all, handler);
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) {
        return failure("the scripted service cannot listen on 127.0.0.1");
    }
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() is only heard once the accept loop runs.
    for (int i = 0; i < 5000 && !s.server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!s.server.is_running()) {
        return failure("the scripted service did not start");
    }
    return s.port;
}

void ScriptedServer::add(const std::string& method, const std::string& target, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[{method, target}].push_back(std::move(reply));
}

void ScriptedServer::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    // A second call, such as the destructor's after an explicit stop(), finds the thread already
    // joined and skips this.
    if (s.thread.joinable()) {
        s.server.stop();
        s.thread.join();
    }
}

std::vector<RecordedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

}  // namespace orvex::e2e
