/*
 * Words the errors of failed requests. failureReason picks the most useful text for a libcurl
 * failure, and requestError puts the method and the quoted URL in front of a reason. limitText
 * supplies the time limit for timeout messages.
 */
#include "http/transport_error.hpp"

#include <cctype>
#include <cstring>

#include "text/quote.hpp"

namespace orvex::http {

namespace {

std::string methodWord(std::string_view method) {
    std::string word;
    for (char c : method) {
        auto u = static_cast<unsigned char>(c);
        word += static_cast<char>(word.empty() ? std::toupper(u) : std::tolower(u));
    }
    return word;
}

// "Failed to ..." reads as "failed to ...", but "SSL ..." and "TLS ..." keep their case.
std::string lowerFirst(std::string_view s) {
    std::string out(s);
    // Trailing white space, such as a line break ending a library's message, would otherwise land
    // inside a longer error line.
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) {
        out.pop_back();
    }
    // A capital second letter marks an acronym; a text of one letter is lowered.
    bool acronym = out.size() > 1 && std::isupper(static_cast<unsigned char>(out[1]));
    if (!out.empty() && !acronym) {
        out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    }
    return out;
}

}  // namespace

Error requestError(std::string_view method, std::string_view url, const Error& reason) {
    return reason.wrap(methodWord(method) + " " + text::quote(url));
}

std::string limitText(std::chrono::milliseconds limit) {
    long long ms = limit.count();
    if (ms < 1000) {
        return std::to_string(ms) + "ms";
    }
    std::string text = std::to_string(ms / 1000);
    if (long long rest = ms % 1000; rest != 0) {
        // Adding 1000 keeps leading zeros: 2050 ms leaves 50, then "1050", "050" and, trimmed,
        // "2.05s". The rest is not zero, so trimming stops at a digit.
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += "." + fraction;
    }
    return text + "s";
}

// The order matters: a timeout is worded from the limit whatever libcurl wrote, and the general
// text of the code serves only when the error buffer is empty.
std::string failureReason(const CurlFailure& failure, std::chrono::milliseconds limit) {
    if (failure.code == CURLE_OPERATION_TIMEDOUT) {
        return "request timed out after " + limitText(limit);
    }
    // libcurl's own text here carries timings; the system's reason is the useful part.
    if (failure.code == CURLE_COULDNT_CONNECT && failure.osErrno != 0) {
        return lowerFirst(std::strerror(static_cast<int>(failure.osErrno)));
    }
    if (!failure.detail.empty()) {
        return lowerFirst(failure.detail);
    }
    return lowerFirst(failure.codeText);
}

}  // namespace orvex::http
