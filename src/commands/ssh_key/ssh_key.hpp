#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The `ssh-key` group: the SSH public keys of a project, and which local private key
// belongs to each (the configuration's ssh_keys, read by `orvex ssh`).
namespace orvex::commands {

cli::Command sshKeyCommand();

// The project's keys as a table and "Total: <service's count> key(s)"; with json the
// reply as its JSON document.
Result<> executeSSHKeysList(const Services& s, const std::string& projectID, bool json);

// What `ssh-key add` registers: publicKey under name in the project, and where its
// private key lives ("" for nothing to link).
struct SSHKeyAddOptions {
    std::string projectID;
    std::string name;
    std::string publicKey;
    std::string privateKeyPath;
    bool json = false;  // the registered key as its JSON document in place of the report
};

// Registers the key. With a privateKeyPath, links the key's fingerprint to it in the
// configuration and writes that back; a key the project already has is then linked
// too, when the service's DUPLICATE_KEY message names its fingerprint.
Result<> executeSSHKeysAdd(const Services& s, const SSHKeyAddOptions& options);

Result<> executeSSHKeysRevoke(const Services& s, const std::string& projectID,
                              const std::string& keyID);

// The file's text without surrounding white space; a leading "~/" is the home directory.
// Only a regular file of at most 1 MiB is read (readSmallFile).
Result<std::string> readKeyFile(const std::string& path);

// Where the private key of a public key file named by the user lives: the name without
// ".pub", "~/" expanded; "" for "-" or a name without ".pub" (nothing to link).
std::string privateKeyPathFor(const std::string& keyFile);

// Two words from fixed lists of 30 each, such as "quick-fox".
std::string generateKeyName();

// Uniform in [0, n) from the system's secure random source; 0 when that fails.
int64_t randInt(int64_t n);

// The "SHA256:..." word of text up to a space, tab or line feed, or "".
std::string extractFingerprint(std::string_view text);

}  // namespace orvex::commands
