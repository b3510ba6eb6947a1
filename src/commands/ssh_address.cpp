/*
 * Strict tests on text that comes from the service, each accepting a whole string or nothing.
 */
#include "commands/ssh_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace orvex::commands {

bool isIPv6Literal(const std::string& text) {
    in6_addr addr{};
    // inet_pton stops at the first NUL, so the string "::1" followed by a NUL and more text would
    // pass without the second test.
    return inet_pton(AF_INET6, text.c_str(), &addr) == 1 && text.find('\0') == std::string::npos;
}

// "ssh ubuntu@::1 -v" fails, because all that follows the prefix, "::1 -v", must be the literal.
bool isPlainSSHCommand(std::string_view command) {
    constexpr std::string_view kPrefix = "ssh ubuntu@";
    return command.starts_with(kPrefix) &&
           isIPv6Literal(std::string(command.substr(kPrefix.size())));
}

bool isPlainHostAlias(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // The ranges are spelled out so that the result does not depend on the locale.
    for (char c : text) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

}  // namespace orvex::commands
