/*
 * Sets up the scripted HTTP side of a test case and judges what the program asked of it.
 * loadReplies parses each reply block, options first and then the text below them, and registers
 * the result by method and target on one of two servers. checkRequests pairs recorded requests
 * with the case's request blocks by position and compares them as text. A returned error means
 * that reading or checking the case failed, while a mismatch goes into the list of problems.
 */
#include "exchange.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "match.hpp"

namespace orvex::e2e {

namespace {

// The head of a block (lines up to the first empty line) and what follows it.
struct HeadAndRest {
    std::vector<std::string> head;
    std::optional<std::string> rest;  // absent when the block has no empty line
};

// "A\n\nB" gives the head {A} and the rest "B"; "A\n" gives the same head and no rest.
HeadAndRest splitHead(const std::string& body) {
    HeadAndRest p;
    size_t start = 0;
    while (start < body.size()) {
        // The min turns npos into the end of the text, so a last line without a newline still
        // counts.
        size_t end = std::min(body.find('\n', start), body.size());
        std::string line = body.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            // An empty line found here ends in a newline, so start is at most body.size() and
            // substr cannot throw; at exactly that size the rest is present but empty.
            p.rest = body.substr(start);
            break;
        }
        p.head.push_back(line);
    }
    return p;
}

Outcome<> applyOption(Reply& reply, const std::string& option, const Case& c, const Vars& vars) {
    size_t eq = option.find('=');
    std::string name = option.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : option.substr(eq + 1);
    if (name == kSecondServer) {
        // loadReplies picks the server through onSecondServer, so the word is only accepted here.
        return {};  // where the reply goes, not what it is
    } else if (name == "stall" || name == "close" || name == "endless") {
        (name == "stall" ? reply.stall : name == "close" ? reply.close : reply.endless) = true;
    } else if (name == "cut") {
        reply.cut = static_cast<size_t>(std::strtoull(value.c_str(), nullptr, 10));
    } else if (name == "delay") {
        reply.delay = std::chrono::duration<double>(std::strtod(value.c_str(), nullptr));
    } else if (name == "redirect") {
        auto url = expand(value, vars);
        if (!url) {
            return std::unexpected(url.error());
        }
        // Options are applied before the block's text, so an "HTTP" line there replaces this
        // status.
        reply.status = 302;
        reply.headers.emplace_back("Location", *url);
    } else if (name == "body-file") {
        // A relative name is looked up beside the case file, not in the working directory.
        auto path = std::filesystem::path(c.path).parent_path() / value;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return failure("cannot read the body file " + path.string());
        }
        std::ostringstream text;
        text << in.rdbuf();
        reply.body = text.str();
    } else {
        return failure("unknown reply option: " + option);
    }
    return {};
}

Outcome<Reply> parseReply(const Block& b, const Case& c, const Vars& vars) {
    Reply reply;
    // Words 1 and 2 are the method and target, which loadReplies reads; options follow.
    for (size_t i = 3; i < b.words.size(); ++i) {
        if (auto ok = applyOption(reply, b.words[i], c, vars); !ok) {
            return std::unexpected(b.header + ": " + ok.error());
        }
    }
    HeadAndRest split = splitHead(b.body);
    if (split.head.empty()) {
        // Without head lines the reply keeps what its options and defaults gave it.
        return reply;
    }
    if (!split.head[0].starts_with("HTTP ")) {
        return failure(b.header + ": the first line is \"HTTP <status>\"");
    }
    reply.status = std::atoi(split.head[0].c_str() + 5);
    for (size_t i = 1; i < split.head.size(); ++i) {
        auto line = expand(split.head[i], vars);
        // A line that fails to expand is treated like one without a colon, so line is dereferenced
        // only when it holds a value.
        size_t colon = line ? line->find(':') : std::string::npos;
        if (colon == std::string::npos) {
            return failure(b.header + ": expected \"Name: value\", got: " + split.head[i]);
        }
        // Spaces after the colon are dropped, and a value of nothing but spaces becomes empty.
        size_t start = line->find_first_not_of(' ', colon + 1);
        reply.headers.emplace_back(line->substr(0, colon),
                                   start == std::string::npos ? "" : line->substr(start));
    }
    if (split.rest) {
        auto body = expand(*split.rest, vars);
        if (!body) {
            return std::unexpected(b.header + ": " + body.error());
        }
        // Appended, so text in the block follows the contents of a body-file option.
        reply.body += *body;
    }
    return reply;
}

// Both sides of a request comparison as text in the same shape: the request line,
// then each header the case asks about ("Name: value" or "!Name" for absent),
// then, when the case gives a body, an empty line and the body.
struct Rendering {
    std::string expected;
    std::string actual;
};

// Headers the case does not name are left out of both sides, so extra ones cause no mismatch.
Rendering render(const Block& b, const RecordedRequest& r) {
    HeadAndRest split = splitHead(b.body);
    Rendering out;
    out.expected = b.words[1] + " " + b.words[2] + "\n";
    out.actual = r.method + " " + r.target + "\n";
    for (const std::string& line : split.head) {
        out.expected += line + "\n";
        std::string name = line.starts_with('!') ? line.substr(1) : line.substr(0, line.find(':'));
        auto value = r.header(name);
        // The actual side states what was sent: if the case has "!Accept" and the request carried
        // "Accept: x", the lines differ, and a wanted header that is missing shows as "!Accept".
        out.actual += value ? name + ": " + *value + "\n" : "!" + name + "\n";
    }
    if (split.rest) {
        out.expected += "\n" + *split.rest;
        out.actual += "\n" + r.body;
    }
    return out;
}

std::string describe(const RecordedRequest& r, const Vars& vars) {
    std::string text = escapeLine(r.method + " " + r.target, vars);
    if (!r.body.empty()) {
        text += " with body " + escapeLine(r.body, vars);
    }
    return text;
}

}  // namespace

// Stops at the first bad block; replies registered before it stay on their servers.
Outcome<> loadReplies(const Case& c, const Vars& vars, ScriptedServer& server,
                      ScriptedServer& server2) {
    for (const Block* b : c.blocksOf("reply")) {
        auto reply = parseReply(*b, c, vars);
        if (!reply) {
            return std::unexpected(reply.error());
        }
        auto target = expand(b->words[2], vars);
        if (!target) {
            return std::unexpected(target.error());
        }
        (onSecondServer(*b) ? server2 : server).on(b->words[1], *target, std::move(*reply));
    }
    return {};
}

// Called for one server at a time; second says which one's requests are in seen, and numbering
// starts at 1 for each.
Outcome<std::vector<std::string>> checkRequests(const Case& c, bool second,
                                                const std::vector<RecordedRequest>& seen,
                                                const Vars& vars) {
    std::vector<std::string> problems;
    if (c.anyRequests) {
        return problems;
    }
    auto wanted = c.blocksOf("request");
    std::erase_if(wanted, [second](const Block* b) { return onSecondServer(*b) != second; });
    // Running to the longer list reports both kinds of surplus: with 2 wanted and 3 seen, the
    // third is unexpected; with 3 wanted and 2 seen, the third is missing.
    for (size_t k = 0; k < std::max(wanted.size(), seen.size()); ++k) {
        std::string n =
            (second ? std::string(kSecondServer) + " " : "") + "request " + std::to_string(k + 1);
        if (k >= seen.size()) {
            problems.push_back(n + ": expected " + wanted[k]->words[1] + " " + wanted[k]->words[2] +
                               ", but the program made no more requests\n");
            continue;
        }
        if (k >= wanted.size()) {
            problems.push_back(n + ": unexpected " + describe(seen[k], vars) + "\n");
            continue;
        }
        Rendering r = render(*wanted[k], seen[k]);
        auto check = checkText(n, r.expected, r.actual, vars);
        if (!check) {
            // A comparison that could not be made ends the check and drops the problems gathered
            // so far.
            return std::unexpected(check.error());
        }
        if (!check->ok) {
            problems.push_back(check->diff);
        }
    }
    return problems;
}

}  // namespace orvex::e2e
