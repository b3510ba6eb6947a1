/*
 * Sorts the words of an `ssh` line into a VM ID and arguments for ssh, then builds the argument
 * vector once the VM's IPv6 address is known. Everything here works on strings alone and sends no
 * request.
 */
#include "commands/ssh/ssh.hpp"

namespace orvex::commands {

namespace {

// ASCII only, whatever the locale says.
bool isIDChar(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') ||
           ch == '-';
}

}  // namespace

bool looksLikeVMID(std::string_view token) {
    // Sets the shortest accepted prefix: "019" is refused, "019b" is accepted.
    if (token.size() < 4) {
        return false;
    }
    for (const char ch : token) {
        if (!isIDChar(ch)) {
            return false;
        }
    }
    return true;
}

SSHArgs extractVMID(const std::vector<std::string>& args) {
    SSHArgs split;
    for (const std::string& token : args) {
        // The first match wins, and later ID-like words pass through. The hyphen test is needed
        // because looksLikeVMID accepts hyphens, so "-Cfa" would otherwise count as an ID.
        const bool candidate =
            split.vmID.empty() && !token.empty() && !token.starts_with("-") && looksLikeVMID(token);
        if (candidate) {
            split.vmID = token;
        } else {
            split.passThrough.push_back(token);
        }
    }
    return split;
}

bool hasIdentityFlag(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-i") {
            return true;
        }
        // The option's value is the next word, hence the bounds check; "-o" followed by
        // "IdentityFile=key" matches.
        if (args[i] == "-o" && i + 1 < args.size() && args[i + 1].starts_with("IdentityFile")) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> buildSSHArgs(const std::string& ipv6,
                                      const std::vector<std::string>& args) {
    // The first element is the program's own name, as exec expects; the user's words follow the
    // destination in their original order.
    std::vector<std::string> argv{"ssh", "ubuntu@" + ipv6};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace orvex::commands
