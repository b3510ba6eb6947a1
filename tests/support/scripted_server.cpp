#include "support/scripted_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace orvex::testsupport {

namespace {

// The port of one end of a TCP socket, or -1.
int portOf(int fd, bool peer) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0 || addr.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(addr.sin_port);
}

// httplib gives a handler no way to drop its connection, so find the accepted socket
// by its ports and shut it down; a reply written afterwards goes nowhere. clientPort
// -1 drops every connection of the server.
void dropConnections(int serverPort, int clientPort) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        int fd = std::atoi(it->path().filename().c_str());
        int peer = portOf(fd, true);
        if (portOf(fd, false) == serverPort && peer > 0 && (clientPort < 0 || peer == clientPort)) {
            shutdown(fd, SHUT_RDWR);
        }
    }
}

// Every test that would use the server depends on it, and none can go on without it.
[[noreturn]] void cannotServe(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::_Exit(2);
}

// httplib's own entries in the request's header map, not sent by the client.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

Reply withHeader(int status, std::string body, std::string name, std::string value) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
}

}  // namespace

Reply Reply::json(int status, std::string body) {
    return withHeader(status, std::move(body), "Content-Type", "application/json");
}

Reply Reply::text(int status, std::string body) {
    return withHeader(status, std::move(body), "Content-Type", "text/plain");
}

Reply Reply::redirect(int status, std::string location) {
    return withHeader(status, "", "Location", std::move(location));
}

Reply Reply::stalled() {
    Reply r;
    r.stall = true;
    return r;
}

Reply Reply::closed() {
    Reply r;
    r.close = true;
    return r;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

struct ScriptedServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> acceptLoopEnded = false;
    int port = -1;
    std::string url;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, std::deque<Reply>> replies;
    std::vector<RecordedRequest> recorded;

    Reply take(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        RecordedRequest r{req.method, req.target, {}, req.body, req.remote_port};
        for (const auto& [key, value] : req.headers) {
            if (!isPseudoHeader(key)) {
                r.headers.emplace_back(key, value);
            }
        }
        recorded.push_back(std::move(r));
        auto it = replies.find({req.method, req.target});
        if (it == replies.end()) {
            return Reply{.status = 404};
        }
        Reply reply = it->second.front();
        if (it->second.size() > 1) {
            it->second.pop_front();
        }
        return reply;
    }

    // Waits for the given time, or until the server stops; false when it stopped.
    bool pause(std::optional<std::chrono::duration<double>> time) {
        std::unique_lock lock(mutex);
        if (!time) {
            wake.wait(lock, [this] { return stopping; });
            return false;
        }
        return !wake.wait_for(lock, *time, [this] { return stopping; });
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        Reply reply = take(req);
        bool answer = !reply.close;
        if (reply.stall) {
            answer = pause(std::nullopt);
        } else if (reply.delay.count() > 0) {
            answer = pause(reply.delay) && answer;
        }
        if (!answer) {
            dropConnections(port, req.remote_port);
            return;
        }
        res.status = reply.status;
        std::string contentType = "text/plain";
        for (const auto& [key, value] : reply.headers) {
            if ((reply.endless || reply.cut) && strcasecmp(key.c_str(), "Content-Type") == 0) {
                contentType = value;  // the provider below sets it
            } else {
                res.set_header(key, value);
            }
        }
        if (reply.cut) {
            // The provider's failure after the first bytes makes httplib drop the connection.
            std::string sent = reply.body.substr(0, *reply.cut);
            res.set_content_provider(reply.body.size(), contentType,
                                     [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0 && !sent.empty()) {
                                             sink.write(sent.data(), sent.size());
                                         }
                                         return false;
                                     });
            return;
        }
        if (!reply.endless) {
            res.body = reply.body;
            return;
        }
        std::string piece = reply.body.empty() ? std::string("x") : reply.body;
        // Ends when a write fails, that is once the client has hung up, or when the server stops.
        res.set_chunked_content_provider(
            contentType, [this, piece](size_t, httplib::DataSink& sink) {
                return !isStopping() && sink.write(piece.data(), piece.size());
            });
    }

    void start(const char* scheme) {
        std::signal(SIGPIPE, SIG_IGN);
        server->new_task_queue = [] { return new httplib::ThreadPool(4); };
        server->set_keep_alive_max_count(1000);
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res);
        };
        const char* any = R"([\s\S]*)";
        server->Get(any, handler);
        server->Post(any, handler);
        server->Put(any, handler);
        server->Patch(any, handler);
        server->Delete(any, handler);
        server->Options(any, handler);
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            cannotServe("the scripted server cannot listen on 127.0.0.1");
        }
        url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
        // The socket listens already: a client may connect before the accept loop runs.
        thread = std::thread([this] {
            server->listen_after_bind();
            acceptLoopEnded = true;
        });
    }

    // httplib's stop() is heard only once the accept loop runs. Waiting for that here
    // rather than at the start lets the loop come up while the test gets ready.
    void awaitAcceptLoop() {
        for (int i = 0; i < 5000 && !server->is_running() && !acceptLoopEnded; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!server->is_running() && !acceptLoopEnded) {
            cannotServe("the scripted server did not start");
        }
    }
};

ScriptedServer::ScriptedServer() : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::Server>();
    impl_->start("http");
}

ScriptedServer::ScriptedServer(const TlsFiles& identity) : impl_(std::make_unique<Impl>()) {
    auto tls =
        std::make_unique<httplib::SSLServer>(identity.certFile.c_str(), identity.keyFile.c_str());
    if (!tls->is_valid()) {
        cannotServe("the scripted server cannot use " + identity.certFile);
    }
    impl_->server = std::move(tls);
    impl_->start("https");
}

ScriptedServer::~ScriptedServer() { stop(); }

const std::string& ScriptedServer::url() const { return impl_->url; }

int ScriptedServer::port() const { return impl_->port; }

void ScriptedServer::on(const std::string& method, const std::string& target, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[{method, target}].push_back(std::move(reply));
}

std::vector<RecordedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

size_t ScriptedServer::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    std::set<int> ports;
    for (const RecordedRequest& r : impl_->recorded) {
        ports.insert(r.clientPort);
    }
    return ports.size();
}

void ScriptedServer::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.thread.joinable()) {
        s.awaitAcceptLoop();
        s.server->stop();
        // Idle keep-alive connections would hold the worker threads for seconds.
        dropConnections(s.port, -1);
        s.thread.join();
    }
}

}  // namespace orvex::testsupport
