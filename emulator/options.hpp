#pragma once

#include <cstdint>
#include <string>

namespace orvex::emulator {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0 picks a free port
    std::string tlsDir;
    std::string statePath;
    bool http = false;
    bool execJobs = false;
    bool allowPublic = false;
    bool help = false;
    // Limits that keep one client from holding the emulator for everyone else.
    int requestTimeoutSeconds = 30;  // orvex itself gives a request 30 seconds
    int connectionsPerClient = 32;
    int loginFailures = 5;
    int jobOutputMiB = 16;
    // Long work takes time, as on the real service; 0 makes it instant.
    std::int64_t swarmPendingMs = 2000;  // a new swarm is pending this long
    std::int64_t taskTimeMs = 1000;      // the usual time of a simulated task
};

// Parses the command line; returns an error text, empty on success.
std::string parseOptions(int argc, char** argv, Options& options);
bool isLoopback(const std::string& host);
extern const char* const kUsage;

}  // namespace orvex::emulator
