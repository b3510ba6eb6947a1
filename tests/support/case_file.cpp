/*
 * Parses a case file into a checked Case and writes one back as text. readCase() cuts the file at
 * its header lines: what stands before the first becomes the preamble, the rest the bodies of the
 * blocks. readPreamble() then feeds the "key: value" lines to directive(), which fills the fields,
 * and checkBlocks() tests the blocks one by one and then their combinations. The first failure
 * ends the reading. Preamble and headers are kept as written, so caseText() can put the file
 * together again.
 */
#include "support/case_file.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace orvex::e2e {

namespace {

bool isHeader(std::string_view line) {
    // The least length keeps "-- --" out, where both tests would share one space, and keeps
    // line.size() - 6 in readCase() from wrapping.
    return line.size() >= 6 && line.starts_with("-- ") && line.ends_with(" --");
}

Outcome<long> parseNumber(std::string_view text, int base) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // All of the text must be used up: "12x", an empty text and a number too large for long fail.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return failure("not a number: " + std::string(text));
    }
    return value;
}

bool isMode(std::string_view word) {
    return word.size() >= 3 && word.size() <= 4 && parseNumber(word, 8).has_value();
}

// The words each kind of block takes after its kind: {min, max}.
const std::map<std::string, std::pair<size_t, size_t>, std::less<>>& blockArity() {
    static const std::map<std::string, std::pair<size_t, size_t>, std::less<>> arity = {
        {"stdin", {0, 0}},     {"tty", {0, 0}},   {"stdout", {0, 0}},  {"stderr", {0, 0}},
        {"tty-echo", {0, 0}},  {"file", {1, 2}},  {"dir", {1, 2}},     {"symlink", {3, 3}},
        {"hardlink", {3, 3}},  {"reply", {2, 8}}, {"request", {2, 3}}, {"file-after", {1, 3}},
        {"dir-after", {1, 2}}, {"fifo", {1, 1}},  {"screen", {0, 0}},  {"screen-events", {0, 0}},
    };
    return arity;
}

// Moves an owner=USER word out of the header's words, which then read as without it.
void takeOwner(Block& b) {
    // The kind at words[0] is skipped, so there must be one. For "-- file a 644 owner=bob --" the
    // words become file, a, 644 and the owner becomes bob; a second owner= word would stay and
    // count as an ordinary one. The header keeps the word, so caseText() writes it back.
    auto it = std::find_if(b.words.begin() + 1, b.words.end(),
                           [](const std::string& w) { return w.starts_with("owner="); });
    if (it != b.words.end()) {
        b.owner = it->substr(6);
        b.words.erase(it);
    }
}

Outcome<> checkBlock(const Block& b) {
    auto it = blockArity().find(b.kind());
    if (it == blockArity().end()) {
        return failure("unknown block: " + b.header);
    }
    // The kind is not counted: "file a 644" has n = 2. The range test comes before the rest
    // because the checks below index words[2] and words[3] on the strength of it.
    size_t n = b.words.size() - 1;
    if (n < it->second.first || n > it->second.second) {
        return failure("wrong number of words in: " + b.header);
    }
    const std::string& kind = b.kind();
    bool hasMode = (kind == "file" || kind == "dir" || kind == "dir-after") && n == 2;
    if (hasMode && !isMode(b.words[2])) {
        return failure("bad mode in: " + b.header);
    }
    if ((kind == "symlink" || kind == "hardlink") && b.words[2] != "->") {
        return failure("expected PATH -> TARGET in: " + b.header);
    }
    if (kind == "request" && n == 3 && b.words[3] != kSecondServer) {
        return failure("expected METHOD TARGET [" + std::string(kSecondServer) +
                       "] in: " + b.header);
    }
    if (kind == "file-after" && n == 2 && b.words[2] != "absent" && !isMode(b.words[2])) {
        return failure("expected a mode or \"absent\" in: " + b.header);
    }
    if (kind == "file-after" && n == 3 && b.words[2] != "->") {
        return failure("expected PATH -> TARGET in: " + b.header);
    }
    bool ownable = kind == "file" || kind == "dir" || kind == "symlink";
    if (b.owner && (b.owner->empty() || !ownable)) {
        return failure("owner=USER belongs to a file, dir or symlink block: " + b.header);
    }
    // The last case covers "file-after PATH absent" and "file-after PATH -> TARGET"; with a mode,
    // or with the path alone, the block may have text.
    bool bodiless = kind == "dir" || kind == "symlink" || kind == "hardlink" || kind == "fifo" ||
                    (kind == "file-after" && n >= 2 && !isMode(b.words[2]));
    if (bodiless && !b.body.empty()) {
        return failure("this block takes no text: " + b.header);
    }
    return {};
}

// A repeated env, unset or limit adds an entry, while a repeated args, exit, timeout, umask, user
// or interrupt replaces the earlier one.
Outcome<> directive(Case& c, std::string_view key, std::string_view value) {
    std::string v(value);
    if (key == "args") {
        auto words = splitWords(value);
        if (!words) {
            return std::unexpected(words.error());
        }
        c.args = std::move(*words);
    } else if (key == "exit") {
        auto n = parseNumber(value, 10);
        if (!n) {
            return std::unexpected(n.error());
        }
        c.exitStatus = static_cast<int>(*n);
    } else if (key == "env") {
        size_t eq = v.find('=');
        // The first = divides, so A=b=c sets A to b=c, and A= sets an empty value. An empty name
        // is refused.
        if (eq == std::string::npos || eq == 0) {
            return failure("expected env: NAME=VALUE, got: " + v);
        }
        c.env.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (key == "unset") {
        c.unset.push_back(v);
    } else if (key == "timeout") {
        c.timeoutSeconds = std::strtod(v.c_str(), nullptr);
        // strtod returns 0 for text that does not begin with a number, so this test refuses that
        // as well.
        if (c.timeoutSeconds <= 0) {
            return failure("bad timeout: " + v);
        }
    } else if (key == "umask") {
        auto n = parseNumber(value, 8);
        if (!n) {
            return std::unexpected(n.error());
        }
        c.umask = static_cast<mode_t>(*n);
    } else if (key == "limit") {
        std::istringstream in(v);
        std::string name;
        unsigned long long n = 0;
        if (!(in >> name >> n) || (name != "fsize" && name != "nofile")) {
            return failure("expected limit: fsize|nofile N, got: " + v);
        }
        c.limits.emplace_back(name == "fsize" ? RLIMIT_FSIZE : RLIMIT_NOFILE, n);
    } else if (key == "user") {
        if (v.empty()) {
            return failure("expected user: NAME");
        }
        c.user = v;
    } else if (key == "interrupt") {
        std::istringstream in(v);
        size_t requests = 0;
        double seconds = 0;
        // A missing second number fails at the end of the input and leaves seconds at 0, so "3"
        // gives {3, 0}. "3 x" fails before the end and is refused.
        if (!(in >> requests) || (!(in >> seconds) && !in.eof()) || seconds < 0) {
            return failure("expected interrupt: REQUESTS [SECONDS], got: " + v);
        }
        c.interrupt = std::pair{requests, seconds};
    } else if (key == "requests") {
        if (v != "any") {
            return failure("expected requests: any");
        }
        c.anyRequests = true;
    } else {
        return failure("unknown directive: " + std::string(key));
    }
    return {};
}

Outcome<> readPreamble(Case& c) {
    std::istringstream in(c.preamble);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        if (line.starts_with("#")) {
            // The title comes from the first comment line with anything besides # and spaces: "##
            // Log in" gives "Log in".
            size_t text = line.find_first_not_of("# ");
            if (c.title.empty() && text != std::string::npos) {
                c.title = line.substr(text);
            }
            continue;
        }
        // The first colon divides, so a value may hold more of them. One space after it is
        // dropped; further ones belong to the value.
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            return failure("line " + std::to_string(number) + ": expected \"key: value\"");
        }
        std::string_view value = std::string_view(line).substr(colon + 1);
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        }
        auto done = directive(c, std::string_view(line).substr(0, colon), value);
        if (!done) {
            return failure("line " + std::to_string(number) + ": " + done.error());
        }
    }
    return {};
}

Outcome<> checkBlocks(const Case& c) {
    for (const Block& b : c.blocks) {
        if (auto ok = checkBlock(b); !ok) {
            return ok;
        }
    }
    for (std::string_view single :
         {"stdin", "tty", "stdout", "stderr", "tty-echo", "screen", "screen-events"}) {
        if (c.blocksOf(single).size() > 1) {
            return failure("more than one " + std::string(single) + " block");
        }
    }
    if (c.blockOf("stdin") && c.blockOf("tty")) {
        return failure("a case has a stdin block or a tty block, not both");
    }
    if (c.blockOf("screen-events") && !c.blockOf("screen")) {
        return failure("a screen-events block goes with a screen block");
    }
    if (c.blockOf("screen") && (c.blockOf("tty") || c.blockOf("tty-echo"))) {
        return failure("a case with a screen block has no tty or tty-echo block");
    }
    return {};
}

}  // namespace

bool onSecondServer(const Block& b) {
    // The search starts after kind, method and target, so a target that is itself spelled server2
    // does not count.
    return b.words.size() > 3 &&
           std::find(b.words.begin() + 3, b.words.end(), kSecondServer) != b.words.end();
}

std::vector<const Block*> Case::blocksOf(std::string_view kind) const {
    std::vector<const Block*> found;
    for (const Block& b : blocks) {
        if (b.kind() == kind) {
            found.push_back(&b);
        }
    }
    return found;
}

const Block* Case::blockOf(std::string_view kind) const {
    auto found = blocksOf(kind);
    return found.empty() ? nullptr : found.front();
}

Outcome<Case> readCase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return failure("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    Case c{.path = path};
    Block* current = nullptr;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        size_t next = end == std::string::npos ? all.size() : end + 1;
        // The view leaves out the line break, while the body keeps it. The file is read in binary,
        // so a line that ends in a carriage return is not taken for a header.
        std::string_view line(all.data() + start,
                              (end == std::string::npos ? all.size() : end) - start);
        if (isHeader(line)) {
            auto words = splitWords(line.substr(3, line.size() - 6));
            if (!words || words->empty()) {
                return failure(path + ": bad block header: " + std::string(line));
            }
            c.blocks.push_back(Block{std::string(line), std::move(*words), ""});
            // push_back may move the blocks, so the pointer is taken anew after each one.
            current = &c.blocks.back();
            takeOwner(*current);
        } else {
            (current ? current->body : c.preamble) += all.substr(start, next - start);
        }
        start = next;
    }
    // Like txtar, a last line without its line break still counts as a whole line.
    for (Block& b : c.blocks) {
        if (!b.body.empty() && !b.body.ends_with('\n')) {
            b.body += '\n';
        }
    }
    if (auto ok = readPreamble(c); !ok) {
        return failure(path + ": " + ok.error());
    }
    if (auto ok = checkBlocks(c); !ok) {
        return failure(path + ": " + ok.error());
    }
    return c;
}

std::string caseText(const Case& c) {
    std::string out = c.preamble;
    for (const Block& b : c.blocks) {
        // A body that is not empty must end in a line break, or the next header would run on from
        // its last line. readCase() sees to that, and whoever replaces a body has to do the same.
        out += b.header + "\n" + b.body;
    }
    return out;
}

}  // namespace orvex::e2e
