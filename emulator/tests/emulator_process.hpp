#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "running_emulator.hpp"

namespace orvex::emulator {

// The orvex-emulator program itself, started with options as a user starts it, for what
// only the whole program shows: its options, its TLS directory and its connections.
class EmulatorProcess {
public:
    struct Start {
        std::vector<std::string> args;
        // Environment variables to set; an empty optional removes one.
        std::map<std::string, std::optional<std::string>> env;
        std::string workDir;  // empty: the test's own
    };

    // Starts it and waits until it listens or has exited.
    explicit EmulatorProcess(const Start& start);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    bool listening() const { return port_ > 0; }
    int port() const { return port_; }
    const std::string& caFile() const { return caFile_; }
    // What it wrote to standard error so far.
    std::string log() const;
    // The latest code of a kind ("verification") it printed for the address.
    std::string lastCode(const std::string& what, const std::string& email) const;
    // Stops it with SIGTERM (if it still runs) and returns its exit status, -1 for a signal.
    int stop();

private:
    ScratchDir scratch_;
    pid_t pid_ = -1;
    int status_ = -1;
    int port_ = -1;
    std::string caFile_;
};

}  // namespace orvex::emulator
