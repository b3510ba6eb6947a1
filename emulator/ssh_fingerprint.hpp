#pragma once

#include <expected>
#include <string>

namespace orvex::emulator {

// OpenSSH's fingerprint of a public key line ("type base64 [comment]"): "SHA256:" and the
// unpadded base64 of the SHA-256 of the decoded key blob, as `ssh-keygen -l` prints it.
// The blob must name the same type as the line; otherwise the reason it was refused.
std::expected<std::string, std::string> sshFingerprint(const std::string& line);

}  // namespace orvex::emulator
