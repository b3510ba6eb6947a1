#pragma once

#include <string>
#include <string_view>

namespace orvex::client {

// The two members of the service's error object.
struct ErrorObject {
    std::string error;
    std::string code;
};

// Reads body as the service's error object. A body that is not one gives neither member:
// not one strict JSON document (nothing but white space after the value, up to the end or
// a NUL byte; UTF-8 strings without unpaired surrogates), not an object, or an "error" or
// "code" that is neither text nor null. Null leaves a member empty; other members may
// hold anything; of a member given twice the last one counts.
ErrorObject readErrorObject(std::string_view body);

}  // namespace orvex::client
