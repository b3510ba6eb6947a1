// orvex-emulator: a local Orvex service that every orvex command can be run against.

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "limited_server.hpp"
#include "options.hpp"
#include "server_setup.hpp"
#include "service.hpp"
#include "tls.hpp"

namespace orvex::emulator {

namespace {

// Exit statuses differ by cause: 2 for a command line that is wrong or an address that is refused,
// 1 for a start-up step that fails, 0 for help and for a stop by signal.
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
        std::fprintf(
            stderr,
            "orvex-emulator: refusing to listen on %s, which is not a loopback address (add --public)\n",
            options.host.c_str());
        return 2;
    }

    // Signals are taken by sigwait in this thread only; the server's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    // Blocking comes before the slow start-up steps too: a SIGTERM that arrives while the state
    // loads or the certificates are prepared stays pending until sigwait takes it, so it still
    // leads to the ordered stop below.
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection whose client has gone then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    ServiceSettings settings{options.statePath, options.execJobs};
    // Widened before the shift: the largest setting, 4096 MiB, is 2^32 bytes and would overflow an
    // int. The default of 16 gives 16777216.
    settings.jobOutputBytes = static_cast<std::size_t>(options.jobOutputMiB) << 20;
    settings.loginFailures = options.loginFailures;
    settings.swarmPendingMs = options.swarmPendingMs;
    settings.taskTimeMs = options.taskTimeMs;
    Service service(std::move(settings));
    if (auto err = service.load(); !err.empty()) {
        std::fprintf(stderr, "orvex-emulator: load state: %s\n", err.c_str());
        return 1;
    }

    TlsFiles tls;
    TlsContext tlsContext;
    // With --http the context stays empty, which is what makes LimitedServer speak plain HTTP.
    if (!options.http) {
        std::string err = prepareTls(options.tlsDir, options.host, tls);
        if (err.empty()) {
            tlsContext = serverContext(tls, err);
        }
        if (!err.empty()) {
            std::fprintf(stderr, "orvex-emulator: TLS set-up: %s\n", err.c_str());
            return 1;
        }
    }
    auto server = std::make_unique<LimitedServer>(
        std::move(tlsContext),
        ConnectionLimits{std::chrono::seconds(options.requestTimeoutSeconds),
                         static_cast<std::size_t>(options.connectionsPerClient)});
    configureServer(*server, true);
    service.install(*server);

    const int port = bindServer(*server, options.host, options.port);
    if (port <= 0) {
        std::fprintf(stderr, "orvex-emulator: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    // Running before it is announced: a stop that came before the listener ran would be lost,
    // and the join below would wait for ever.
    std::atomic<bool> listenerEnded{false};
    std::thread listener([&server, &listenerEnded] {
        server->listen_after_bind();
        listenerEnded = true;
    });
    // listenerEnded is the way out when listening fails at once: is_running() alone might then
    // never be seen true, and this loop would spin for ever.
    while (!server->is_running() && !listenerEnded) {
        std::this_thread::yield();
    }
    std::string hostPart =
        options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::printf("orvex-emulator listening on %s://%s:%d\n", options.http ? "http" : "https",
                hostPart.c_str(), port);
    if (!options.http) {
        std::printf("CA certificate: %s (trust it with SSL_CERT_FILE=%s)\n", tls.caCert.c_str(),
                    tls.caCert.c_str());
    }
    // Standard output to a pipe or file is buffered, and this thread now sleeps in sigwait, so
    // without the flush a script waiting for the address would not see it.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "orvex-emulator: %s, stopping\n",
                 received == SIGINT ? "SIGINT" : "SIGTERM");
    // The order matters: stop() lets listen_after_bind return, the join waits for that, and only
    // then are the job workers ended. shutdown() takes the worker list once, so a worker started
    // after it would not be joined there.
    server->stop();
    listener.join();
    service.shutdown();
    return 0;
}

}  // namespace

}  // namespace orvex::emulator

int main(int argc, char** argv) { return orvex::emulator::run(argc, argv); }
