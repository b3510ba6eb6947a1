/*
 * Joins an operation, a path and the system's text into one error.
 */
#include "config/os_error.hpp"

#include "text/system_message.hpp"

namespace orvex::config {

Error pathError(std::string_view op, std::string_view path, int err) {
    return Error(std::string(op) + " " + std::string(path) + ": " + text::systemMessage(err));
}

}  // namespace orvex::config
