#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex::http {

// An error that arose before a reply existed, in the form callers show to the user:
// `Get "https://host/v1/me": connection refused`. The method word is capitalised as
// in "Get", "Post", "Delete"; the URL is quoted.
Error requestError(std::string_view method, std::string_view url, const Error& reason);

// "30s", "1.5s", "250ms": a time limit as the timeout message shows it.
std::string limitText(std::chrono::milliseconds limit);

// What one failed libcurl transfer tells: its code, the text of its error buffer, the
// operating system's errno of the last connect, and curl_easy_strerror of the code.
struct CurlFailure {
    CURLcode code = CURLE_OK;
    std::string_view detail;
    long osErrno = 0;
    std::string_view codeText;
};

// The reason of a failed transfer in lower-case prose: "connection refused",
// "request timed out after 30s", "empty reply from server", "SSL certificate problem: ...".
std::string failureReason(const CurlFailure& failure, std::chrono::milliseconds limit);

}  // namespace orvex::http
