#pragma once

#include <sstream>
#include <string>

#include "client/transport.hpp"
#include "commands/services.hpp"
#include "config/config.hpp"
#include "term/line_reader.hpp"

// Shared by the commands_*_test.cpp files that call a command's execute function.
namespace orvex::testsupport {

// What an execute function is handed, for a test: a configuration of the test's own
// (written back to configFile), the transport it names (the network by default), the
// output caught in strings, and a terminal that has nothing to read.
class CommandBed {
public:
    explicit CommandBed(client::Transport& transport = client::networkTransport())
        : transport_(transport) {}

    CommandBed(const CommandBed&) = delete;
    CommandBed& operator=(const CommandBed&) = delete;

    commands::Services services() { return services(config); }

    // The same with a configuration the test holds itself, to see what the command
    // changed in it.
    commands::Services services(config::Config& inUse) {
        return commands::Services{
            .config = inUse,
            .configFile = configFile,
            .transport = transport_,
            .out = out,
            .err = err,
            .in = in,
            .terminal = terminal_,
        };
    }

    config::Config config;
    std::string configFile;
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;

private:
    client::Transport& transport_;
    term::LineReader terminal_{-1};
};

}  // namespace orvex::testsupport
