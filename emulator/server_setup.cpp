#include "server_setup.hpp"

#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "reply.hpp"

namespace orvex::emulator {

namespace {

thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;

std::string errorCodeFor(int status) {
    switch (status) {
        case 400:
            return "VALIDATION_ERROR";
        case 401:
            return "UNAUTHORIZED";
        case 404:
            return "NOT_FOUND";
        default:
            return "HTTP_" + std::to_string(status);
    }
}

// Every request is one line on stderr: method, path (never the query or headers, where
// secrets could travel), status and duration.
void logRequests(httplib::Server& server) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        double ms = 0;
        if (requestStart) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           *requestStart)
                     .count();
            requestStart.reset();
        }
        std::fprintf(stderr, "%s %s %d %.1fms\n", req.method.c_str(), req.path.c_str(), res.status,
                     ms);
    });
}

// The library inflates a compressed body before any limit applies (1 MiB of gzip makes a
// GiB), and the API's bodies are small JSON: none is taken. Its bytes stay unread and the
// connection ends with the reply.
bool refuseCompressedBody(const httplib::Request& req, httplib::Response& res) {
    std::string coding = req.get_header_value("Content-Encoding");
    if (coding.empty() || strcasecmp(coding.c_str(), "identity") == 0) {
        return false;
    }
    Reply reply = invalid("compressed request bodies are not accepted");
    res.status = reply.status;
    res.set_content(reply.body.dump(), "application/json");
    closeAfterReply();
    return true;
}

// Runs once the head of a request is read and before its body is.
void checkHeads(httplib::Server& server) {
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        return refuseCompressedBody(req, res) ? httplib::Server::HandlerResponse::Handled
                                              : httplib::Server::HandlerResponse::Unhandled;
    });
}

// Replies the library makes itself (unknown path, oversized body) get the service's error body too.
void answerLibraryErrors(httplib::Server& server) {
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) {
            return;
        }
        Reply reply;
        // A request cut off at the limit ends its connection; its reply may still reach a
        // client that reads while it sends.
        if (res.status == 413 || requestCutOff()) {
            reply = bodyTooLarge();
        } else if (res.status == 404) {
            reply = failure(404, "NOT_FOUND", "no such endpoint: " + req.method + " " + req.path);
        } else {
            reply = failure(res.status, errorCodeFor(res.status),
                            "request failed with status " + std::to_string(res.status));
        }
        res.status = reply.status;
        res.set_content(reply.body.dump(), "application/json");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                    std::exception_ptr) {
        res.status = 500;
        res.set_content(failure(500, "INTERNAL", "internal error").body.dump(), "application/json");
    });
}

}  // namespace

void configureServer(LimitedServer& server, bool logRequestsToStderr) {
    server.set_payload_max_length(kMaxBodyBytes);
    // Idle keep-alive connections hold up a stop until they time out; keep that short.
    server.set_keep_alive_timeout(1);
    checkHeads(server);
    if (logRequestsToStderr) {
        logRequests(server);
        server.onClientRefused([](const std::string& address, std::size_t open) {
            std::fprintf(stderr,
                         "orvex-emulator: refusing connections from %s: %zu are open already "
                         "(--max-client-connections)\n",
                         address.c_str(), open);
        });
    }
    answerLibraryErrors(server);
}

int bindServer(httplib::Server& server, const std::string& host, int port) {
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    server.set_socket_options([listening](socket_t sock) {
        httplib::default_socket_options(sock);
        *listening = sock;
    });
    if (port == 0) {
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port > 0 && *listening != INVALID_SOCKET) {
        ::listen(*listening, SOMAXCONN);
    }
    return port;
}

}  // namespace orvex::emulator
