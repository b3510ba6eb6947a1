#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/case_text.hpp"

namespace orvex::e2e {

// The word that sends a reply or request block to the second service (%SERVER2%).
inline constexpr std::string_view kSecondServer = "server2";

// One "-- kind words... --" section of a case and the text up to the next one.
struct Block {
    std::string header;                // the header line as written, without its newline
    std::vector<std::string> words;    // the header's words without owner=; words[0] is the kind
    std::string body;                  // raw case text, variables not yet replaced
    std::optional<std::string> owner;  // owner=USER of a file, dir or symlink

    const std::string& kind() const { return words[0]; }
};

// Whether a reply or request block belongs to the second service.
bool onSecondServer(const Block& b);

// A parsed case file. Directive values are kept raw: variables are replaced per run.
struct Case {
    std::string path;
    std::string preamble;  // everything before the first block, kept for --update
    std::string title;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // name, raw value
    std::vector<std::string> unset;
    int exitStatus = 0;
    double timeoutSeconds = 10;
    mode_t umask = 022;
    std::vector<std::pair<int, rlim_t>> limits;  // RLIMIT_*, value
    bool anyRequests = false;                    // "requests: any" turns the check off
    std::string user;                            // "user: NAME" runs the program as NAME
    // "interrupt: N [SECONDS]": SIGINT once the service has had N requests, SECONDS later.
    std::optional<std::pair<size_t, double>> interrupt;
    std::vector<Block> blocks;

    std::vector<const Block*> blocksOf(std::string_view kind) const;
    const Block* blockOf(std::string_view kind) const;
};

Outcome<Case> readCase(const std::string& path);

// The case text again, with the blocks as they now are (for --update).
std::string caseText(const Case& c);

}  // namespace orvex::e2e
