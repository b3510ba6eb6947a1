#include "cli/complete.hpp"

namespace orvex::cli {

std::string completionScript(std::string_view shell, std::string_view program, bool descriptions) {
    (void)shell, (void)program, (void)descriptions;
    return "";
}

}  // namespace orvex::cli
