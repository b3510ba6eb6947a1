#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace orvex::config {

// The program's only local state: ~/.orvex/config.yaml.
struct Config {
    std::string ServerURL;
    std::string APIKey;
    std::string SSHIdentity;
    // Fingerprint of a registered SSH public key -> path of the matching private key.
    // Absent after loading a file without ssh_keys; writers create it before adding.
    std::optional<std::map<std::string, std::string>> SSHKeys;

    // The login check: the key with surrounding white space removed is non-empty.
    bool HasAPIKey() const;

    // Writes the record to path, replacing the file atomically.
    Result<> SaveTo(const std::string& path) const;
};

// The service URL compiled in, and the record a missing file yields.
const std::string& defaultServerURL();
Config defaultConfig();

// $HOME/.orvex/config.yaml, or "" when the home directory is unknown.
std::string DefaultPath();

// The home directory ("" when unknown).
std::string homeDir();

Result<Config> Load();
Result<Config> LoadFrom(const std::string& path);

// The YAML text SaveTo writes.
std::string encode(const Config& c);

}  // namespace orvex::config
