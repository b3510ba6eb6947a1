#include <cstdio>

#include "commands/ssh_config/ssh_config.hpp"
#include "text/utf8.hpp"

namespace orvex::commands {

namespace {

constexpr size_t kShortAliasLength = 8;  // in characters

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

bool isLineSeparator(char32_t cp) { return cp == 0x2028 || cp == 0x2029; }

std::string escapeCodePoint(char32_t cp) {
    switch (cp) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    char buf[16];
    if (cp < 0x80) {
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
    }
    return buf;
}

// Walks text by code point; a byte that is not valid UTF-8 stands for itself.
template <class Visit>
void eachCodePoint(std::string_view text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = text::decodeUTF8(text, i, cp);
        const bool valid = len != 0;
        if (!valid) {
            len = 1;
        }
        visit(text.substr(i, len), cp, valid);
        i += len;
    }
}

// Where the first `count` characters of text end, or text.size() when it has no more.
// Characters are code points, so a cut never splits one; a byte that is not UTF-8
// counts as one character.
size_t endOfCharacters(std::string_view text, size_t count) {
    size_t i = 0;
    for (; i < text.size() && count > 0; --count) {
        char32_t cp = 0;
        const size_t len = text::decodeUTF8(text, i, cp);
        i += len == 0 ? 1 : len;
    }
    return i;
}

}  // namespace

std::string extractHostAlias(const std::string& vmID) {
    const size_t dash = vmID.find('-');
    if (dash != std::string::npos && dash > 0) {
        return vmID.substr(0, dash);
    }
    return vmID.substr(0, endOfCharacters(vmID, kShortAliasLength));
}

std::string formatSSHConfigBlock(const std::string& vmID, const std::string& ipv6) {
    return "Host orvex-vm-" + extractHostAlias(vmID) + "\n  HostName " + ipv6 + "\n  User ubuntu\n";
}

std::string escapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    eachCodePoint(text, [&](std::string_view bytes, char32_t cp, bool valid) {
        if (valid && (isControl(cp) || isLineSeparator(cp))) {
            out += escapeCodePoint(cp);
        } else {
            out += bytes;
        }
    });
    return out;
}

}  // namespace orvex::commands
