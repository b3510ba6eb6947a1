/*
 * Turns the command line into an Options and holds the help text. parseOptions goes through the
 * arguments once, left to right, and writes each value straight into the caller's Options; numbers
 * and durations are looked up in two tables that carry their field, the rest is matched by name.
 * Errors travel as text, with an empty string for success, and the first one ends the parsing with
 * the earlier options already set. Whether a non-loopback address is acceptable is not decided
 * here: isLoopback only answers the question for the caller.
 */
#include "options.hpp"

#include <arpa/inet.h>

#include <cstdlib>

#include "clock.hpp"

namespace orvex::emulator {

// The defaults and bounds named here are plain text. Changing kLimits, kTimings, kMostMs or a
// default elsewhere does not change them, so the two have to be kept in step by hand.
const char* const kUsage =
    "Usage: orvex-emulator [--listen 127.0.0.1:PORT] [--tls-dir DIR] [--http] [--state FILE]\n"
    "                      [--exec-jobs] [--public] [--request-timeout SECONDS]\n"
    "                      [--max-client-connections N] [--max-login-failures N]\n"
    "                      [--max-job-output MIB] [--swarm-pending-time DURATION]\n"
    "                      [--task-time DURATION]\n"
    "\n"
    "A local Orvex service for trying and testing orvex.\n"
    "\n"
    "  --listen HOST:PORT  address to serve (default 127.0.0.1:8443; port 0 picks a free one)\n"
    "  --tls-dir DIR       where the CA and server certificate live (default ~/.orvex-emulator/tls);\n"
    "                      refused when it, or a file in it, belongs to another user or may be\n"
    "                      written by group or others\n"
    "  --http              serve plain HTTP instead of HTTPS\n"
    "  --state FILE        keep the state in FILE (loaded at start, saved after every change)\n"
    "  --exec-jobs         run swarm jobs on this machine with /bin/sh instead of simulating them;\n"
    "                      a scatter input reaches the command as the variable INPUT, never as\n"
    "                      part of its text (write \"$INPUT\" to keep it one word)\n"
    "  --public            allow an address other than loopback\n"
    "  --request-timeout SECONDS\n"
    "                      time a client has to send a whole request, and again to take in the\n"
    "                      reply, before its connection ends (default 30)\n"
    "  --max-client-connections N\n"
    "                      connections open at once from one client address; further ones are\n"
    "                      closed unanswered (default 32)\n"
    "  --max-login-failures N\n"
    "                      wrong passwords in a row after which logins to the account are refused\n"
    "                      for 15 minutes, and again after each further one (default 5)\n"
    "  --max-job-output MIB\n"
    "                      output a job keeps of all its tasks together, in MiB (default 16); a\n"
    "                      task keeps 1 MiB of each stream at most\n"
    "  --swarm-pending-time DURATION\n"
    "                      how long a new swarm stays pending before it is active (default 2s;\n"
    "                      0: active at once); jobs started on it meanwhile wait for it\n"
    "  --task-time DURATION\n"
    "                      the usual time of a simulated job task (default 1s): most tasks take\n"
    "                      from one to two times as long, about one in four up to eight times,\n"
    "                      the same each time for a given job and VM; 0: every task ends at once.\n"
    "                      Tasks run with --exec-jobs take the time their command takes\n"
    "\n"
    "Durations are written like 0, 500ms, 2s, 1.5s or 1m30s (at most 1h).\n";

namespace {

// Splits at the last colon, because an IPv6 host has colons of its own: [::1]:8443 gives host ::1
// and port 8443, and so does ::1:8443. Options is written only when both parts have passed.
std::string splitListen(const std::string& text, Options& options) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) {
        return "--listen wants HOST:PORT, got " + text;
    }
    std::string host = text.substr(0, colon);
    // The brackets belong to the notation, not the address: isLoopback compares the bare form, and
    // run() puts them back for the URL it prints.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string port = text.substr(colon + 1);
    // Tested after the brackets are off, so []:80 is refused as an empty host. At most five digits
    // and no sign keep atoi within 0 to 99999, leaving only the upper bound to test.
    if (host.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return "--listen wants HOST:PORT, got " + text;
    }
    int value = std::atoi(port.c_str());
    if (value > 65535) {
        return "--listen: port out of range: " + port;
    }
    options.host = host;
    options.port = value;
    return {};
}

// A whole-number option: its name, the Options member it sets and the largest value accepted,
// inclusive. The smallest is 1 for every row.
struct Limit {
    const char* name;
    int Options::*field;
    int most;
};

// A new row is enough for parseOptions to accept the option, as long as its field is an int.
constexpr Limit kLimits[] = {
    {"--request-timeout", &Options::requestTimeoutSeconds, 3600},
    {"--max-client-connections", &Options::connectionsPerClient, 100000},
    {"--max-login-failures", &Options::loginFailures, 1000},
    {"--max-job-output", &Options::jobOutputMiB, 4096},
};

// Null means the name is not in this table, and parseOptions then tries the next kind of option.
// The pointer leads into the constant table, so it stays valid.
const Limit* limitNamed(const std::string& name) {
    for (const Limit& limit : kLimits) {
        if (name == limit.name) {
            return &limit;
        }
    }
    return nullptr;
}

std::string setLimit(const Limit& limit, const std::string& value, Options& options) {
    // The length and digit tests come first so that atoi sees at most 999999, which fits an int.
    // Leading zeros count towards the six characters: 000030 is read as 30, 0000030 is refused.
    // Zero is refused as well, so it cannot serve as "no limit".
    if (value.empty() || value.size() > 6 ||
        value.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(value.c_str()) < 1 || std::atoi(value.c_str()) > limit.most) {
        return std::string(limit.name) + " wants a whole number from 1 to " +
               std::to_string(limit.most) + ", got " + value;
    }
    options.*limit.field = std::atoi(value.c_str());
    return {};
}

// Like Limit, but for a duration kept in 64-bit milliseconds. Zero is a valid value here, and the
// upper bound is shared, in setTiming.
struct Timing {
    const char* name;
    std::int64_t Options::*field;
};

constexpr Timing kTimings[] = {
    {"--swarm-pending-time", &Options::swarmPendingMs},
    {"--task-time", &Options::taskTimeMs},
};

const Timing* timingNamed(const std::string& name) {
    for (const Timing& timing : kTimings) {
        if (name == timing.name) {
            return &timing;
        }
    }
    return nullptr;
}

// An empty result from parseDurationMs means text it could not read, and gets the same message as
// a duration that is too long. 1m30s is stored as 90000; exactly 1h, 3600000, is still accepted.
std::string setTiming(const Timing& timing, const std::string& value, Options& options) {
    constexpr std::int64_t kMostMs = 3600000;
    auto ms = parseDurationMs(value);
    if (!ms || *ms > kMostMs) {
        return std::string(timing.name) +
               " wants a duration from 0 to 1h, such as 2s or 500ms, got " + value;
    }
    options.*timing.field = *ms;
    return {};
}

}  // namespace

// When an option is repeated, the last value wins; a switch, once on, stays on.
std::string parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only the first equals sign splits, so --state=a=b names the file a=b. Arguments without
        // the two dashes are left whole, which makes -h=x an unknown argument.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Uses the value after the equals sign if there was one, even an empty one, and otherwise
        // the next argument. Moving i on keeps the loop from reading that argument again as an
        // option.
        auto takeValue = [&]() -> bool {
            if (inlineValue) {
                return true;
            }
            if (i + 1 >= argc) {
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (arg == "--http" || arg == "--exec-jobs" || arg == "--public" || arg == "--help" ||
            arg == "-h") {
            // Without this, --http=false would switch HTTP on.
            if (inlineValue) {
                return arg + " takes no value";
            }
            options.http = options.http || arg == "--http";
            options.execJobs = options.execJobs || arg == "--exec-jobs";
            options.allowPublic = options.allowPublic || arg == "--public";
            options.help = options.help || arg == "--help" || arg == "-h";
        } else if (const Limit* limit = limitNamed(arg)) {
            if (!takeValue()) {
                return arg + " needs a value";
            }
            if (auto err = setLimit(*limit, value, options); !err.empty()) {
                return err;
            }
        } else if (const Timing* timing = timingNamed(arg)) {
            if (!takeValue()) {
                return arg + " needs a value";
            }
            if (auto err = setTiming(*timing, value, options); !err.empty()) {
                return err;
            }
        } else if (arg == "--listen" || arg == "--tls-dir" || arg == "--state") {
            // An empty value, as in --state=, is refused: an empty tlsDir stands for "not given"
            // further down.
            if (!takeValue() || value.empty()) {
                return arg + " needs a value";
            }
            if (arg == "--listen") {
                if (auto err = splitListen(value, options); !err.empty()) {
                    return err;
                }
            } else if (arg == "--tls-dir") {
                options.tlsDir = value;
            } else {
                options.statePath = value;
            }
        } else {
            return "unknown argument: " + arg;
        }
    }
    // Never the working directory instead: whoever could write there could plant a CA.
    if (options.tlsDir.empty() && !options.http && !options.help) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return "HOME is not set to an absolute path, so --tls-dir has no default: give one";
        }
        options.tlsDir = std::string(home) + "/.orvex-emulator/tls";
    }
    return {};
}

// Looks no names up: localhost is matched as text, and another host name counts as not loopback
// even if it resolves to 127.0.0.1.
bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    return false;
}

}  // namespace orvex::emulator
