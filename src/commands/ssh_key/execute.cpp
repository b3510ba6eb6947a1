/*
 * Carries out listing, adding and revoking of a project's SSH keys once the caller has settled the
 * project, the name and the key text. Adding has two stages: the service registers the key, then
 * the fingerprint it returned is mapped to the private key's path in the local configuration,
 * where `orvex ssh` looks for an identity. A mapping that cannot be saved after a successful
 * registration is only a warning, since the key already exists at the service. With JSON output,
 * warnings and link reports go to the error stream.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/print_json.hpp"
#include "commands/ssh_key/ssh_key.hpp"
#include "text/control_escape.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

// Tabs part the cells and the newline ends the row, in the column order of the header. The revoked
// mark is added to the expiry cell, so every row keeps four cells.
std::string keyRow(const client::SSHKeyResponse& k) {
    return text::oneLine(k.ID) + "\t" + (k.Name.empty() ? "(unnamed)" : text::oneLine(k.Name)) +
           "\t" + text::oneLine(k.Fingerprint) + "\t" + text::oneLine(k.ExpiresAt) +
           (k.RevokedAt ? " [REVOKED]" : "") + "\n";
}

// Creates the map on first use and replaces an earlier path for the same fingerprint. The entry is
// set in cfg before the write, so it stays in memory even when SaveTo fails.
Result<> saveMapping(config::Config& cfg, const std::string& savePath,
                     const std::string& fingerprint, const std::string& privateKeyPath) {
    if (!cfg.SSHKeys) {
        cfg.SSHKeys.emplace();
    }
    (*cfg.SSHKeys)[fingerprint] = privateKeyPath;
    return cfg.SaveTo(savePath);
}

// A key the project already has: link it when the service named its fingerprint.
Result<> linkDuplicate(config::Config& cfg, const std::string& savePath, const Error& registration,
                       const std::string& privateKeyPath, std::ostream& out) {
    const APIError* api = registration.api();
    // The pointer test must come first, as an error need not carry an API error. An empty private
    // key path means there is nothing to link, so the duplicate remains a plain failure.
    if (api == nullptr || api->Code != "DUPLICATE_KEY" || privateKeyPath.empty()) {
        return fail(registration);
    }
    const std::string fingerprint = extractFingerprint(api->Message);
    // Nothing is saved without a fingerprint. If saving fails, the caller still gets the
    // registration error and not the one from the save, because linking was the only thing that
    // could have turned the duplicate into a success.
    if (fingerprint.empty() || !saveMapping(cfg, savePath, fingerprint, privateKeyPath)) {
        return fail(registration);
    }
    out << "Key already registered. Linked local key for 'orvex ssh':\n";
    out << "  Fingerprint: " << text::oneLine(fingerprint) << "\n";
    out << "  Private key: " << privateKeyPath << "\n";
    return {};
}

std::string mappingWarning(const Error& error) {
    return "Warning: could not save SSH key mapping: " + error.message() + "\n";
}

// The registered key as the document, and its private key linked as in the report; a
// link that cannot be saved is told on the error stream, as the document stays the
// service's record and the command still succeeds.
Result<> addedAsJSON(const Services& s, const client::SSHKeyResponse& key,
                     const std::string& privateKeyPath) {
    // Printing comes before linking: when the document cannot be written, the function returns
    // with the configuration untouched, though the key is registered by then.
    if (auto printed = printJSON(s.out, key); !printed) {
        return printed;
    }
    if (!privateKeyPath.empty()) {
        if (auto saved = saveMapping(s.config, s.configPath(), key.Fingerprint, privateKeyPath);
            !saved) {
            // Flushing first puts the document ahead of the warning when both streams end up in
            // the same place.
            s.out.flush();
            s.err << mappingWarning(saved.error());
        }
    }
    return {};
}

}  // namespace

Result<> executeSSHKeysList(const Services& s, const std::string& projectID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto listed = c.ListSSHKeys(projectID);
    if (!listed) {
        return fail(listed.error().wrap("list SSH keys"));
    }
    // Decided before the test for an empty listing, so a project without keys still yields a JSON
    // document and not the sentence meant for people.
    if (json) {
        return printJSON(out, *listed);
    }
    if (listed->Keys.empty()) {
        out << "No SSH keys found for this project. Run 'orvex ssh-key add <key-file>' to register one.\n";
        return {};
    }
    text::Table table(out);
    table.write("ID\tNAME\tFINGERPRINT\tEXPIRES\n");
    for (const auto& k : listed->Keys) {
        table.write(keyRow(k));
    }
    // The table shares its stream with the total below, so any rows it still holds must be written
    // out first.
    table.flush();
    // The number is the Count of the service's answer, not a tally of the rows printed above.
    out << "\nTotal: " << listed->Count << " key(s)\n";
    return {};
}

Result<> executeSSHKeysAdd(const Services& s, const SSHKeyAddOptions& options) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    config::Config& cfg = s.config;
    const std::string savePath = s.configPath();
    const std::string& privateKeyPath = options.privateKeyPath;
    // Nothing local is changed before this call, as the mapping needs the fingerprint from the
    // reply.
    auto key = c.RegisterSSHKey(options.projectID, options.name, options.publicKey);
    if (!key) {
        // The service sent no record to write: the link made is told on the error stream.
        return linkDuplicate(cfg, savePath, key.error(), privateKeyPath,
                             options.json ? s.err : out);
    }
    if (options.json) {
        return addedAsJSON(s, *key, privateKeyPath);
    }
    out << "SSH key registered:\n";
    out << "  ID:          " << text::oneLine(key->ID) << "\n";
    if (!key->Name.empty()) {
        out << "  Name:        " << text::oneLine(key->Name) << "\n";
    }
    out << "  Fingerprint: " << text::oneLine(key->Fingerprint) << "\n";
    out << "  Expires:     " << text::oneLine(key->ExpiresAt) << "\n";
    if (!privateKeyPath.empty()) {
        // Both branches go on to the closing line and a successful result; the warning takes the
        // place of the "Private key" line.
        if (auto saved = saveMapping(cfg, savePath, key->Fingerprint, privateKeyPath); !saved) {
            out << "\n" << mappingWarning(saved.error());
        } else {
            out << "  Private key: " << privateKeyPath << " (saved for 'orvex ssh')\n";
        }
    }
    out << "\nKey will be injected into VMs at spawn time.\n";
    return {};
}

// Only the service's record changes. A mapping for the key stays in the configuration, where
// findIdentityForProject passes over keys that carry a revocation time.
Result<> executeSSHKeysRevoke(const Services& s, const std::string& projectID,
                              const std::string& keyID) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    if (auto revoked = c.RevokeSSHKey(projectID, keyID); !revoked) {
        return fail(revoked.error().wrap("revoke SSH key"));
    }
    out << "Revoked SSH key " << keyID << "\n";
    return {};
}

}  // namespace orvex::commands
