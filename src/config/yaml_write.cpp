/*
 * Writes a Config as YAML text, one setting after another in a fixed order. encode appends the
 * single texts itself and leaves the nested block to appendSSHKeys, whose failure it passes on
 * instead of partial text.
 */
#include "config/config.hpp"
#include "config/yaml.hpp"

namespace orvex::config {

namespace {

// The reader refuses a mapping key longer than this, quotes included.
constexpr size_t kMaxKeyLength = 1024;

// Only the value is quoted here; the key must already be fit to write.
void appendEntry(std::string& out, std::string_view indent, std::string_view key,
                 std::string_view value) {
    out.append(indent).append(key).append(": ").append(yamlScalar(value)).append("\n");
}

Result<> appendSSHKeys(std::string& out, const std::map<std::string, std::string>& keys) {
    out += "ssh_keys:\n";
    for (const auto& [fingerprint, file] : keys) {
        const std::string key = yamlScalar(fingerprint);
        // Measured after quoting: 1023 bytes that need quotes become at least 1025 and are
        // refused.
        if (key.size() > kMaxKeyLength) {
            return fail("ssh_keys: a fingerprint of " + std::to_string(fingerprint.size()) +
                        " bytes is too long for a YAML key");
        }
        appendEntry(out, "    ", key, file);
    }
    return {};
}

}  // namespace

Result<std::string> encode(const Config& c) {
    std::string out;
    appendEntry(out, "", "server_url", c.ServerURL);
    appendEntry(out, "", "api_key", c.APIKey);
    if (!c.SSHIdentity.empty()) {
        appendEntry(out, "", "ssh_identity", c.SSHIdentity);
    }
    // A bare "ssh_keys:" would read back as null, so an empty map is left out.
    if (c.SSHKeys && !c.SSHKeys->empty()) {
        if (auto keys = appendSSHKeys(out, *c.SSHKeys); !keys) {
            return fail(keys.error());
        }
    }
    return out;
}

}  // namespace orvex::config
