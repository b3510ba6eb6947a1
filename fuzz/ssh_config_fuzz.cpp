// libFuzzer target: the ssh-config text for VMs whose IDs, addresses and states come
// from the service unchecked. The input is cut at NUL bytes into fields, three per VM
// (ID, IPv6 address, state); no input at all means no VMs.
//
// Every line is one ssh reads as meant: the two header comments, an empty line, a Host
// line whose alias is letters, digits and "-" taken from the start of the VM's ID, a
// HostName line holding the VM's address as an IPv6 literal, the User line, or a comment
// line that holds no control character. Each VM gives exactly one block or one comment,
// in the service's order; no VMs give the one line that says so.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/projects.hpp"
#include "commands/ssh_config/ssh_config.hpp"
#include "support/go_unquote.hpp"

namespace {

using orvex::client::VMResponse;

bool isIPv6Literal(const std::string& s) {
    in6_addr addr{};
    return s.find('\0') == std::string::npos && inet_pton(AF_INET6, s.c_str(), &addr) == 1;
}

bool isAlias(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '-')) {
            return false;
        }
    }
    return true;
}

// C0 controls, DEL, C1 controls and the line and paragraph separators, wherever they
// are well-formed UTF-8 (a byte that is not stays a byte).
bool hasControl(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = orvex::fuzz::decodeOne(s, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return true;
        i += n;
    }
    return false;
}

std::vector<VMResponse> vmsFrom(std::string_view input) {
    std::vector<VMResponse> vms;
    if (input.empty()) return vms;
    std::vector<std::string> fields;
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\0', start), input.size());
        fields.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    fields.resize((fields.size() + 2) / 3 * 3);
    for (size_t i = 0; i < fields.size(); i += 3) {
        vms.push_back(
            VMResponse{.ID = fields[i], .IPv6Address = fields[i + 1], .State = fields[i + 2]});
    }
    return vms;
}

void check(const std::vector<VMResponse>& vms, const std::string& text) {
    if (vms.empty()) {
        if (text != "# No VMs found. Run 'orvex vm spawn' to create one.\n") std::abort();
        return;
    }
    if (!text.ends_with("\n")) std::abort();
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3 || lines[0] != "# Orvex VM SSH configuration" ||
        lines[1] != "# Add this to your ~/.ssh/config file" || !lines[2].empty()) {
        std::abort();
    }
    size_t at = 3;
    for (const VMResponse& vm : vms) {
        if (at >= lines.size()) std::abort();
        const std::string_view line = lines[at];
        if (line.starts_with("# ")) {
            if (hasControl(line)) std::abort();
            at += 1;
            continue;
        }
        if (at + 3 >= lines.size() || !line.starts_with("Host orvex-vm-")) std::abort();
        const std::string_view alias = line.substr(14);
        if (!isAlias(alias) || !std::string_view(vm.ID).starts_with(alias) ||
            lines[at + 1] != "  HostName " + vm.IPv6Address || !isIPv6Literal(vm.IPv6Address) ||
            lines[at + 2] != "  User ubuntu" || !lines[at + 3].empty()) {
            std::abort();
        }
        at += 4;
    }
    if (at != lines.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto vms = vmsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    orvex::commands::printSSHConfig(vms, out);
    check(vms, out.str());
    return 0;
}
