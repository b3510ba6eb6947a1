#pragma once

#include <string>
#include <string_view>

// What of the service's text may reach ssh. ssh trusts its configuration, and a user's
// own "ProxyCommand ... %h" hands the host name to a shell, so only text that can mean
// nothing but itself is passed on.
namespace orvex::commands {

// Whether text is an IPv6 address in literal form, as inet_pton reads it: hex digits and
// ":" (a dotted IPv4 tail at most), no zone, no brackets, nothing else.
bool isIPv6Literal(const std::string& text);

// Whether a command line is "ssh ubuntu@" and an IPv6 literal, nothing more: the only
// form of the service's suggested command that is printed for a user to paste.
bool isPlainSSHCommand(std::string_view command);

// Whether text is a non-empty run of ASCII letters, digits and "-", fit for a Host alias.
bool isPlainHostAlias(std::string_view text);

}  // namespace orvex::commands
