#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/case_text.hpp"

namespace orvex::e2e {

// How to run the program under test. No shell is involved anywhere.
struct ChildPlan {
    std::string program;
    std::vector<std::string> args;  // without the program name
    std::vector<std::string> env;   // NAME=VALUE, the whole environment
    std::string cwd;
    std::optional<std::string> stdinText;  // a pipe holding this text, else /dev/null
    std::optional<std::string> ttyText;    // standard input is a terminal; typed line by line
    // Standard output and error are a terminal of kScreenColumns columns, the controlling
    // one; an interrupt is then typed on it (Ctrl-C) rather than sent.
    bool screen = false;
    mode_t umask = 022;
    std::vector<std::pair<int, rlim_t>> limits;
    double timeoutSeconds = 10;
    // SIGINT to the program once requestsSoFar() reaches the count, the seconds later.
    std::optional<std::pair<size_t, double>> interrupt;
    std::function<size_t()> requestsSoFar;
};

struct ChildResult {
    std::string out;
    std::string err;
    // What the terminal showed: the echo of the typed text, or with a screen everything
    // the program wrote.
    std::string terminal;
    int exitStatus = -1;  // -1 when killed by a signal
    int signal = 0;
    bool timedOut = false;
};

Outcome<ChildResult> runChild(const ChildPlan& plan);

}  // namespace orvex::e2e
