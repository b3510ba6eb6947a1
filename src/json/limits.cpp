/*
 * Words a byte count for messages: 16777216 gives "16 MiB", 1572864 gives "1572864 bytes", 0 gives
 * "0 bytes".
 */
#include "json/limits.hpp"

namespace orvex::json {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace orvex::json
