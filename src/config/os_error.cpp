#include "config/os_error.hpp"

#include <cctype>
#include <system_error>

namespace orvex::config {

std::string osMessage(int err) {
    std::string text = std::generic_category().message(err);
    // "No such file or directory" -> "no such file or directory", but leave acronyms.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

Error pathError(std::string_view op, std::string_view path, int err) {
    return Error(std::string(op) + " " + std::string(path) + ": " + osMessage(err));
}

}  // namespace orvex::config
