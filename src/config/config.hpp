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

    // Writes the record to path, replacing the file atomically: a failed save leaves
    // the old file as it was. A symlinked file stays a symlink; the file it leads to is
    // rewritten. Another user's file is never written. Errors: "create config dir: ...", "marshal
    // config: ...", "write config: ...".
    Result<> SaveTo(const std::string& path) const;

    bool operator==(const Config&) const = default;
};

// The service URL compiled in, and the record a missing file yields.
const std::string& defaultServerURL();
Config defaultConfig();

// $HOME/.orvex/config.yaml, or "" when the home directory is unknown.
std::string DefaultPath();

// The home directory ("" when unknown).
std::string homeDir();

// Load reads DefaultPath(), or returns the defaults without touching the disk when
// there is none. LoadFrom returns the defaults for a missing file, otherwise the file's
// keys over the defaults; errors: "read config: ..." (a file past 1 MiB among them),
// "parse config: ...".
Result<Config> Load();
Result<Config> LoadFrom(const std::string& path);

// The YAML text SaveTo writes. Fails only for a record that would not read back as
// written (a fingerprint too long to be a YAML key).
Result<std::string> encode(const Config& c);

}  // namespace orvex::config
