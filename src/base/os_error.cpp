/*
 * Turns a failed system call into an Error naming the operation and path.
 */
#include "base/os_error.hpp"

#include "base/system_message.hpp"

namespace orvex {

Error pathError(std::string_view op, std::string_view path, int err) {
    return Error(std::string(op) + " " + std::string(path) + ": " + systemMessage(err));
}

}  // namespace orvex
