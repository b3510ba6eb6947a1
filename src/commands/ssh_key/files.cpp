/*
 * Reads the public key file the user named and works out from the same word where its private half
 * should lie. In both, only a leading "~/" is expanded; a form such as "~name/" is taken
 * literally.
 */
#include "base/read_file.hpp"
#include "commands/ssh_key/ssh_key.hpp"
#include "text/trim.hpp"

namespace orvex::commands {

Result<std::string> readKeyFile(const std::string& path) {
    std::string expanded = path;
    if (path.starts_with("~/")) {
        const std::string home = config::homeDir();
        if (home.empty()) {
            return fail("cannot expand ~: the home directory is unknown ($HOME is not set)");
        }
        // substr(1) keeps the slash: with home /home/u, "~/k.pub" becomes "/home/u/k.pub".
        expanded = home + path.substr(1);
    }
    auto content = readSmallFile(expanded);
    if (!content) {
        return fail(content.error());
    }
    // Key files usually end in a newline, which must not become part of the key text.
    return std::string(text::trimSpace(*content));
}

// With home /home/u, "~/.ssh/id.pub" gives "/home/u/.ssh/id". Standard input and names without
// ".pub" give "", which callers take as no key to link. Whether the file exists is not checked,
// and with an unknown home the "~/" stays.
std::string privateKeyPathFor(const std::string& keyFile) {
    if (keyFile == "-" || !keyFile.ends_with(".pub")) {
        return "";
    }
    std::string path = keyFile.substr(0, keyFile.size() - 4);
    const std::string home = config::homeDir();
    if (path.starts_with("~/") && !home.empty()) {
        path = home + path.substr(1);
    }
    return path;
}

}  // namespace orvex::commands
