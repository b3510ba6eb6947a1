/*
 * Loads and saves the user's configuration record. Loading starts from the defaults and lays the
 * file's keys over them; saving encodes the record and replaces the file in one step.
 */
#include "config/config.hpp"

#include <cstdlib>
#include <filesystem>

#include "base/atomic_file.hpp"
#include "base/paths.hpp"
#include "base/read_file.hpp"
#include "config/yaml.hpp"
#include "text/trim.hpp"

namespace orvex::config {

bool Config::HasAPIKey() const { return !text::isBlank(APIKey); }

Result<> Config::SaveTo(const std::string& path) const {
    // The directory must exist first, since the replacement is written next to the file. Mode 0700
    // keeps other users away from the API key.
    if (auto dir = makeDirs(dirOf(path), 0700); !dir) {
        return fail(dir.error().wrap("create config dir"));
    }
    // Encoding comes before any write, so a record that cannot be encoded leaves the file alone.
    auto text = encode(*this);
    if (!text) {
        return fail(text.error().wrap("marshal config"));
    }
    if (auto written = replaceFile(path, *text); !written) {
        return fail(written.error().wrap("write config"));
    }
    return {};
}

const std::string& defaultServerURL() {
    static const std::string url = ORVEX_DEFAULT_SERVER_URL;
    return url;
}

Config defaultConfig() { return Config{.ServerURL = defaultServerURL()}; }

std::string homeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

std::string DefaultPath() {
    const std::string home = homeDir();
    if (home.empty()) {
        return "";
    }
    return (std::filesystem::path(home) / ".orvex" / "config.yaml").lexically_normal().string();
}

Result<Config> Load() {
    const std::string path = DefaultPath();
    if (path.empty()) {
        return defaultConfig();
    }
    return LoadFrom(path);
}

Result<Config> LoadFrom(const std::string& path) {
    Config cfg = defaultConfig();
    auto content = readWholeFile(path);
    if (!content) {
        return fail(content.error().wrap("read config"));
    }
    // The read succeeded but found no file, which is normal before the first save.
    if (!*content) {
        return cfg;
    }
    if (auto parsed = decodeYAML(**content, cfg); !parsed) {
        return fail(parsed.error().wrap("parse config"));
    }
    return cfg;
}

}  // namespace orvex::config
