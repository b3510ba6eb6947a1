#include "limited_server.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "connection.hpp"
#include "connection_threads.hpp"

namespace orvex::emulator {

using Clock = Connection::Clock;

namespace {

// The text form of a socket's own or its peer's address, and the port.
std::string addressOf(int fd, int (*query)(int, sockaddr*, socklen_t*), int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (query(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return {};
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    return text;
}

}  // namespace

// What the HTTP library reads a request from and writes its reply to: the connection with
// a read buffer (the library reads the head a byte at a time) and a budget per request, in
// bytes and in time. The library's own time limits count from each read or write, so a
// client that sends a byte now and then would never reach them.
class RequestStream : public httplib::Stream {
public:
    RequestStream(Connection& connection, Clock::duration readTimeout, Clock::duration writeTimeout,
                  Clock::duration requestTime)
        : connection_(connection),
          readTimeout_(readTimeout),
          writeTimeout_(writeTimeout),
          requestTime_(requestTime) {}

    void startRequest() {
        delivered_ = 0;
        cutOff_ = false;
        readBy_ = Clock::now() + requestTime_;
        replyBy_.reset();
    }
    bool cutOff() const { return cutOff_; }
    bool mustClose() const { return cutOff_ || closeAfterReply_ || timedOut_; }
    void closeAfterReply() { closeAfterReply_ = true; }
    bool hasBuffered() const { return begin_ < end_; }
    Connection& connection() { return connection_; }

    bool is_readable() const override {
        return !cutOff_ && (hasBuffered() || connection_.awaitReadable(readDeadline()));
    }
    bool is_writable() const override { return connection_.awaitWritable(writeDeadline()); }

    ssize_t read(char* ptr, size_t size) override {
        if (delivered_ >= kMaxHeadBytes + kMaxBodyBytes) {
            cutOff_ = true;  // the request wants more than it may have: its connection ends
            return -1;
        }
        if (!hasBuffered()) {
            ssize_t n = connection_.receive(buffer_, sizeof buffer_, readDeadline());
            if (n <= 0) {
                timedOut_ = timedOut_ || Clock::now() >= readBy_;
                return n;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        std::size_t n = std::min({size, end_ - begin_, kMaxHeadBytes + kMaxBodyBytes - delivered_});
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        delivered_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (connection_.sendAll(ptr, size, writeDeadline())) {
            return static_cast<ssize_t>(size);
        }
        timedOut_ = timedOut_ || Clock::now() >= *replyBy_;
        return -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (auto text = addressOf(connection_.fd(), getpeername, port); !text.empty()) {
            ip = text;
        }
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (auto text = addressOf(connection_.fd(), getsockname, port); !text.empty()) {
            ip = text;
        }
    }
    socket_t socket() const override { return connection_.fd(); }

private:
    Clock::time_point readDeadline() const {
        return std::min(Clock::now() + readTimeout_, readBy_);
    }
    // The reply's time counts from its first byte: the handler's own time is not the client's.
    Clock::time_point writeDeadline() const {
        if (!replyBy_) {
            replyBy_ = Clock::now() + requestTime_;
        }
        return std::min(Clock::now() + writeTimeout_, *replyBy_);
    }

    Connection& connection_;
    Clock::duration readTimeout_;
    Clock::duration writeTimeout_;
    Clock::duration requestTime_;
    Clock::time_point readBy_ = Clock::time_point::max();
    mutable std::optional<Clock::time_point> replyBy_;
    bool timedOut_ = false;
    char buffer_[16 * 1024];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t delivered_ = 0;  // bytes of the current request handed to the library
    bool cutOff_ = false;
    bool closeAfterReply_ = false;
};

namespace {

// The stream of the connection this thread serves: handlers run in that same thread.
thread_local RequestStream* current = nullptr;

struct Serving {
    explicit Serving(RequestStream& stream) { current = &stream; }
    ~Serving() { current = nullptr; }
};

Clock::duration duration(time_t seconds, time_t microseconds) {
    return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

}  // namespace

bool requestCutOff() { return current != nullptr && current->cutOff(); }

void closeAfterReply() {
    if (current != nullptr) {
        current->closeAfterReply();
    }
}

LimitedServer::LimitedServer(TlsContext tls, ConnectionLimits limits)
    : tls_(std::move(tls)), limits_(limits), slots_(limits.perClient) {
    new_task_queue = [] { return new ConnectionThreads; };
}

bool LimitedServer::awaitRequest(RequestStream& stream) {
    auto end = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    // Looked at in short steps, so that a stop is not held up by an idle connection.
    while (svr_sock_ != INVALID_SOCKET) {
        auto now = Clock::now();
        if (stream.hasBuffered() ||
            stream.connection().awaitReadable(std::min(end, now + std::chrono::milliseconds(50)))) {
            return true;
        }
        if (now >= end) {
            return false;
        }
    }
    return false;
}

bool LimitedServer::process_and_close_socket(socket_t sock) {
    int port = 0;
    auto slot = slots_.take(addressOf(sock, getpeername, port));
    if (!slot) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    auto readTimeout = duration(read_timeout_sec_, read_timeout_usec_);
    Connection connection(sock, tls_.get());
    if (!connection.open(Clock::now() +
                         std::min<Clock::duration>(readTimeout, limits_.requestTime))) {
        return false;
    }
    RequestStream stream(connection, readTimeout, duration(write_timeout_sec_, write_timeout_usec_),
                         limits_.requestTime);
    Serving serving(stream);
    bool ok = true;
    for (std::size_t left = keep_alive_max_count_; left > 0 && awaitRequest(stream); --left) {
        stream.startRequest();
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed || stream.mustClose()) {
            break;
        }
    }
    return ok;
}

}  // namespace orvex::emulator
