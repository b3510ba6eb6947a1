// orvex-emulator: a local Orvex service that every orvex command can be run against.

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "options.hpp"
#include "reply.hpp"
#include "service.hpp"
#include "tls.hpp"

namespace orvex::emulator {

namespace {

constexpr std::size_t kMaxBody = 1 << 20;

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
void configure(httplib::Server& server) {
  server.set_payload_max_length(kMaxBody);
  // Idle keep-alive connections hold up a stop until they time out; keep that short.
  server.set_keep_alive_timeout(1);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    double ms = 0;
    if (requestStart) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *requestStart).count();
      requestStart.reset();
    }
    std::fprintf(stderr, "%s %s %d %.1fms\n", req.method.c_str(), req.path.c_str(), res.status, ms);
  });
  // Replies the library makes itself (unknown path, oversized body) get the service's error body too.
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) {
      return;
    }
    Reply reply;
    if (res.status == 413) {
      reply = invalid("request body is larger than 1 MiB");
    } else if (res.status == 404) {
      reply = failure(404, "NOT_FOUND", "no such endpoint: " + req.method + " " + req.path);
    } else {
      reply = failure(res.status, errorCodeFor(res.status), "request failed with status " + std::to_string(res.status));
    }
    res.status = reply.status;
    res.set_content(reply.body.dump(), "application/json");
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(failure(500, "INTERNAL", "internal error").body.dump(), "application/json");
  });
}

int run(int argc, char** argv) {
  Options options;
  if (auto err = parseOptions(argc, argv, options); !err.empty()) {
    std::fprintf(stderr, "orvex-emulator: %s\n\n%s", err.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!isLoopback(options.host) && !options.allowPublic) {
    std::fprintf(stderr, "orvex-emulator: refusing to listen on %s, which is not a loopback address (add --public)\n",
                 options.host.c_str());
    return 2;
  }

  // Signals are taken by sigwait in this thread only; the server's threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Service service({options.statePath, options.execJobs});
  if (auto err = service.load(); !err.empty()) {
    std::fprintf(stderr, "orvex-emulator: load state: %s\n", err.c_str());
    return 1;
  }

  std::unique_ptr<httplib::Server> server;
  TlsFiles tls;
  if (options.http) {
    server = std::make_unique<httplib::Server>();
  } else {
    if (auto err = prepareTls(options.tlsDir, options.host, tls); !err.empty()) {
      std::fprintf(stderr, "orvex-emulator: TLS set-up: %s\n", err.c_str());
      return 1;
    }
    auto ssl = std::make_unique<httplib::SSLServer>(tls.serverCert.c_str(), tls.serverKey.c_str());
    if (!ssl->is_valid()) {
      std::fprintf(stderr, "orvex-emulator: cannot load %s\n", tls.serverCert.c_str());
      return 1;
    }
    server = std::move(ssl);
  }
  configure(*server);
  service.install(*server);

  int port = options.port;
  if (port == 0) {
    port = server->bind_to_any_port(options.host);
  } else if (!server->bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "orvex-emulator: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::string hostPart = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  std::printf("orvex-emulator listening on %s://%s:%d\n", options.http ? "http" : "https", hostPart.c_str(), port);
  if (!options.http) {
    std::printf("CA certificate: %s (trust it with SSL_CERT_FILE=%s)\n", tls.caCert.c_str(), tls.caCert.c_str());
  }
  std::fflush(stdout);

  std::thread listener([&server] { server->listen_after_bind(); });
  int received = 0;
  sigwait(&stopSignals, &received);
  std::fprintf(stderr, "orvex-emulator: %s, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  server->stop();
  listener.join();
  service.shutdown();
  return 0;
}

}  // namespace

}  // namespace orvex::emulator

int main(int argc, char** argv) {
  return orvex::emulator::run(argc, argv);
}
