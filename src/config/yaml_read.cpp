/*
 * Turns YAML text into settings on a Config. decodeYAML parses the text and hands the root to
 * readDocument, which passes each entry with a scalar key to readEntry; that stores single texts
 * through readText and the fingerprint mapping through readSSHKeys. Wrong shapes travel back as
 * failed Results, while the parser's exceptions are caught in decodeYAML. Reading works on a copy,
 * so the caller's Config changes only once the whole document has been read.
 */
#include <yaml-cpp/yaml.h>

#include "config/yaml.hpp"

namespace orvex::config {

namespace {

// "line 3: " for a node that knows where it stands in the file.
std::string at(const YAML::Node& node) {
    const YAML::Mark mark = node.Mark();
    return mark.is_null() ? std::string() : "line " + std::to_string(mark.line + 1) + ": ";
}

// Texts are scalars of any kind (123 and true read as their text); null is empty.
Result<std::string> readText(const YAML::Node& node, std::string_view what) {
    if (node.IsNull()) {
        return std::string();
    }
    if (!node.IsScalar()) {
        return fail(at(node) + std::string(what) + ": expected a text, not a " +
                    (node.IsSequence() ? "list" : "mapping"));
    }
    return node.Scalar();
}

// A null ssh_keys is as good as none at all.
Result<> readSSHKeys(const YAML::Node& node, Config& cfg) {
    if (node.IsNull()) {
        cfg.SSHKeys.reset();
        return {};
    }
    if (!node.IsMap()) {
        return fail(at(node) + "ssh_keys: expected a mapping of fingerprints to key files");
    }
    std::map<std::string, std::string> keys;
    for (auto it = node.begin(); it != node.end(); ++it) {
        auto fingerprint = readText(it->first, "ssh_keys fingerprint");
        if (!fingerprint) {
            return fail(fingerprint.error());
        }
        auto file = readText(it->second, "ssh_keys entry");
        if (!file) {
            return fail(file.error());
        }
        // Assignment overwrites, so of two entries with the same fingerprint text the later one
        // wins.
        keys[*fingerprint] = *file;
    }
    // Replaces the earlier keys rather than merging with them. An empty mapping leaves an empty
    // map here, whereas null resets the optional.
    cfg.SSHKeys = std::move(keys);
    return {};
}

Result<> readEntry(const std::string& key, const YAML::Node& value, Config& cfg) {
    std::string* field = key == "server_url"     ? &cfg.ServerURL
                         : key == "api_key"      ? &cfg.APIKey
                         : key == "ssh_identity" ? &cfg.SSHIdentity
                                                 : nullptr;
    if (field != nullptr) {
        auto text = readText(value, key);
        if (!text) {
            return fail(text.error());
        }
        *field = std::move(*text);
        return {};
    }
    if (key == "ssh_keys") {
        return readSSHKeys(value, cfg);
    }
    // An unknown key is skipped without an error, so a file with additional settings still loads.
    return {};
}

Result<> readDocument(const YAML::Node& root, Config& cfg) {
    if (root.IsNull()) {
        // An empty document parses as null and changes no setting.
        return {};
    }
    if (!root.IsMap()) {
        return fail(at(root) + "expected a mapping of settings at the top level");
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it->first.IsScalar()) {
            continue;
        }
        if (auto read = readEntry(it->first.Scalar(), it->second, cfg); !read) {
            return read;
        }
    }
    return {};
}

}  // namespace

Result<> decodeYAML(const std::string& text, Config& cfg) {
    // The reader throws; nothing of that may leave this module.
    try {
        // Starting from cfg rather than from a blank Config lets settings the text doesn't mention
        // keep their values.
        Config decoded = cfg;
        if (auto read = readDocument(YAML::Load(text), decoded); !read) {
            return read;
        }
        cfg = std::move(decoded);
        return {};
    } catch (const YAML::Exception& e) {
        if (e.mark.is_null()) {
            return fail(e.msg);
        }
        return fail("line " + std::to_string(e.mark.line + 1) + ", column " +
                    std::to_string(e.mark.column + 1) + ": " + e.msg);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unreadable YAML");
    }
}

}  // namespace orvex::config
