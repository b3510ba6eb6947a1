/*
 * Runs a small TCP server on a thread of its own. The constructor binds and listens before it
 * starts the thread, so a client can connect as soon as the object exists. serve() takes one
 * connection at a time, and serveOne() reads the request, records it and sends the fixed reply.
 * The recorded requests are shared with the test's thread under mutex_.
 */
#include "raw_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cstdlib>

#include <gtest/gtest.h>

namespace orvex::testsupport {

namespace {

// The Content-Length of a request head, 0 when it has none.
size_t contentLength(const std::string& head) {
    // The leading line break ties the match to the start of a header line, so X-Content-Length
    // does not count.
    const std::string name = "\r\ncontent-length:";
    for (size_t i = 0; i + name.size() <= head.size(); ++i) {
        if (strncasecmp(head.c_str() + i, name.c_str(), name.size()) == 0) {
            return std::strtoul(head.c_str() + i + name.size(), nullptr, 10);
        }
    }
    return 0;
}

}  // namespace

RawServer::RawServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // addr{} leaves the port 0, so bind() picks a free one and getsockname() reads it back for
    // url_.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "the raw server cannot listen on 127.0.0.1";
        return;
    }
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    if (listener_ >= 0) {
        shutdown(listener_, SHUT_RDWR);  // wakes the accept() below
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Closed only after the join, so that serve() cannot call accept() on a descriptor number that
    // has been reused.
    if (listener_ >= 0) {
        close(listener_);
    }
}

std::vector<std::string> RawServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawServer::serve() {
    for (;;) {
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        serveOne(fd);
        close(fd);
    }
}

void RawServer::serveOne(int fd) {
    std::string data;
    size_t headEnd = std::string::npos;
    char buf[4096];
    // The 4 is the blank line's \r\n\r\n: a head of 100 bytes with a Content-Length of 10 is
    // complete at 114.
    while (headEnd == std::string::npos ||
           data.size() < headEnd + 4 + contentLength(data.substr(0, headEnd))) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        data.append(buf, static_cast<size_t>(n));
        headEnd = data.find("\r\n\r\n");
    }
    {
        // Recorded before the reply goes out, so a client that has its answer finds the request in
        // requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(data);
    }
    send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
}

}  // namespace orvex::testsupport
