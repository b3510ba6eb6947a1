#pragma once

#include <iosfwd>
#include <string>
#include <utility>

#include "client/client.hpp"
#include "client/transport.hpp"
#include "config/config.hpp"
#include "term/line_reader.hpp"

namespace orvex::commands {

// What a command's work is handed besides its options: the configuration in use, the
// way to the service, the standard streams and the terminal. The handler takes them
// from the run (services(ctx) in session.hpp); a test builds its own.
struct Services {
    // The configuration in use, --server applied. A command that stores a setting
    // changes it here and writes it back to configPath().
    config::Config& config;
    const std::string& configFile;  // the file it came from (--config); empty: the default
    client::Transport& transport;
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    term::LineReader& terminal;  // standard input, shared by every prompt of the run

    // Where a command writes the configuration back.
    std::string configPath() const {
        return configFile.empty() ? config::DefaultPath() : configFile;
    }

    // The client of the configuration in use: its server and its key.
    client::Client client() const {
        return client::Client(config.ServerURL, config.APIKey, transport);
    }

    // The same server with a key that is not (yet) the configuration's.
    client::Client clientWithKey(std::string apiKey) const {
        return client::Client(config.ServerURL, std::move(apiKey), transport);
    }
};

}  // namespace orvex::commands
