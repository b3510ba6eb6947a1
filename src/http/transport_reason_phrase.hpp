#pragma once

#include <string_view>

namespace orvex::http {

// The standard reason phrase of an HTTP status code ("Not Found" for 404, "I'm a
// teapot" for 418); "" for a code that has none.
std::string_view reasonPhrase(int status);

}  // namespace orvex::http
