#include "base/system_message.hpp"

#include <cctype>
#include <system_error>

namespace orvex {

std::string systemMessage(int err) {
    std::string text = std::generic_category().message(err);
    // "No such file or directory" -> "no such file or directory", but leave acronyms.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace orvex
