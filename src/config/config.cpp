#include "config/config.hpp"

namespace orvex::config {

bool Config::HasAPIKey() const { return false; }
Result<> Config::SaveTo(const std::string&) const { return fail("not yet"); }
const std::string& defaultServerURL() {
    static const std::string url = ORVEX_DEFAULT_SERVER_URL;
    return url;
}
Config defaultConfig() { return Config{.ServerURL = defaultServerURL()}; }
std::string DefaultPath() { return ""; }
std::string homeDir() { return ""; }
Result<Config> Load() { return defaultConfig(); }
Result<Config> LoadFrom(const std::string&) { return defaultConfig(); }
std::string encode(const Config&) { return ""; }

}  // namespace orvex::config
