// libFuzzer target: arbitrary bytes as the text of the configuration file.
//
// The reader never throws and never crashes; a text it refuses leaves the record as it
// was and says why. A text it accepts gives a record that writes out, and that written
// text reads back to the same record and writes out again the same way. An empty
// ssh_keys mapping and none at all are the same record: neither is written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "config/config.hpp"
#include "config/yaml.hpp"

namespace {

using orvex::config::Config;

bool sameRecord(const Config& a, const Config& b) {
    const auto keys = [](const Config& c) {
        return c.SSHKeys ? *c.SSHKeys : std::map<std::string, std::string>{};
    };
    return a.ServerURL == b.ServerURL && a.APIKey == b.APIKey && a.SSHIdentity == b.SSHIdentity &&
           keys(a) == keys(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Config defaults = orvex::config::defaultConfig();

    Config first = defaults;
    if (auto read = orvex::config::decodeYAML(text, first); !read) {
        if (read.error().message().empty() || !(first == defaults)) {
            std::abort();
        }
        return 0;
    }
    const auto written = orvex::config::encode(first);
    if (!written) {
        // Only a fingerprint too long for a YAML key is refused.
        if (written.error().message().empty()) {
            std::abort();
        }
        return 0;
    }
    Config second = defaults;
    if (auto reread = orvex::config::decodeYAML(*written, second); !reread) {
        std::abort();
    }
    const auto rewritten = orvex::config::encode(second);
    if (!sameRecord(first, second) || !rewritten || *rewritten != *written) {
        std::abort();
    }
    return 0;
}
