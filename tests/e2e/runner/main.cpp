// orvex-e2e: runs one end-to-end case of the orvex program against a scripted service.
// Usage: orvex-e2e [--update] PATH-OF-ORVEX CASE-FILE
// Exit status: 0 when the case holds, 1 when it does not, 2 when it cannot be run.
//
// orvex-e2e --block KIND CASE-FILE prints the text of the case's first KIND block as
// written, for scripts that feed what a case expects to other programs; exit status 2
// when the case cannot be read or has no such block.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "account.hpp"
#include "child.hpp"
#include "exchange.hpp"
#include "home.hpp"
#include "match.hpp"
#include "support/case_file.hpp"
#include "support/screen.hpp"

namespace orvex::e2e {

namespace {

// An empty block means that a case is to be run. When a block is to be printed, program stays
// empty and only casePath is used.
struct Options {
    bool update = false;
    std::string block;  // --block KIND: print that block instead of running the case
    std::string program;
    std::string casePath;
};

// The case holds when both members are empty. They are kept apart because an update can rewrite
// some differing outputs, while a problem is finished message text that no rewrite settles.
struct Verdict {
    std::vector<std::string> problems;
    std::map<std::string, TextCheck> outputs;  // the kinds of outputChecks that differ
};

// Quotes a word so that the reported command can be pasted into a shell. Plain words stay as they
// are, an empty word becomes '', and it's becomes 'it'\''s', which closes the quotes, adds an
// escaped quote and opens them again.
std::string shellQuote(const std::string& word) {
    bool plain = !word.empty() && word.find_first_not_of(
                                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789-_=./:,@%+") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string out = "'";
    for (char ch : word) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

// Starts from nothing instead of copying the runner's environment, so a case gives the same result
// on different machines. Later steps win: defaults first, then the case's own settings, then its
// unset names, which can remove a default such as LANG.
Outcome<std::vector<std::string>> environment(const Case& c, const Vars& vars) {
    std::map<std::string, std::string> env;
    const char* path = std::getenv("PATH");
    env["HOME"] = vars.home;
    env["PATH"] = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    env["LANG"] = "C";
    // Sanitizer settings are passed through so that an instrumented program still obeys the
    // options given to the runner.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            env[name] = value;
        }
    }
    for (const auto& [name, raw] : c.env) {
        auto value = expand(raw, vars);
        if (!value) {
            return std::unexpected(value.error());
        }
        env[name] = *value;
    }
    for (const std::string& name : c.unset) {
        env.erase(name);
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// Searches the runner's own PATH, not the one a case may set for the program. The first executable
// match wins, and an empty entry means the current directory.
Outcome<std::string> onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return failure(name + " is not on the PATH");
}

// "user: NAME" runs the program through setpriv as that user, with the user's own group
// and no supplementary groups.
Outcome<> runAs(const std::string& user, ChildPlan& plan) {
    auto account = lookUpAccount(user);
    if (!account) {
        return std::unexpected(account.error());
    }
    auto setpriv = onPath("setpriv");
    if (!setpriv) {
        return std::unexpected(setpriv.error());
    }
    // The program becomes an argument of setpriv: "orvex a b" turns into "setpriv --reuid=N
    // --regid=N --clear-groups orvex a b". The old arguments must be copied before plan.args is
    // replaced below.
    std::vector<std::string> args{"--reuid=" + std::to_string(account->uid),
                                  "--regid=" + std::to_string(account->gid), "--clear-groups",
                                  plan.program};
    args.insert(args.end(), plan.args.begin(), plan.args.end());
    plan.program = *setpriv;
    plan.args = std::move(args);
    return {};
}

// Turns the case into everything needed to start the program. The path is made absolute because
// the child starts in the home directory, where a path relative to the runner would no longer lead
// to it.
Outcome<ChildPlan> childPlan(const Case& c, const Options& o, const Vars& vars) {
    ChildPlan plan{.program = std::filesystem::absolute(o.program).string(), .cwd = vars.home};
    for (const std::string& raw : c.args) {
        auto word = expand(raw, vars);
        if (!word) {
            return std::unexpected(word.error());
        }
        plan.args.push_back(*word);
    }
    auto env = environment(c, vars);
    if (!env) {
        return std::unexpected(env.error());
    }
    plan.env = std::move(*env);
    // Each pair ties a block kind to the plan field it fills. A kind that the case lacks leaves
    // its field untouched.
    for (auto [kind, slot] :
         {std::pair{"stdin", &plan.stdinText}, std::pair{"tty", &plan.ttyText}}) {
        if (const Block* b = c.blockOf(kind)) {
            auto text = expand(b->body, vars);
            if (!text) {
                return std::unexpected(text.error());
            }
            *slot = *text;
        }
    }
    plan.screen = c.blockOf("screen") != nullptr;
    plan.umask = c.umask;
    plan.limits = c.limits;
    plan.timeoutSeconds = c.timeoutSeconds;
    plan.interrupt = c.interrupt;
    // Must come after the arguments are complete, because runAs moves the program and its
    // arguments behind the setpriv options.
    if (!c.user.empty()) {
        if (auto ok = runAs(c.user, plan); !ok) {
            return std::unexpected(ok.error());
        }
    }
    return plan;
}

// The blocks that hold what the program showed, in the order their differences are told.
constexpr const char* kShownKinds[] = {"stdout", "stderr", "tty-echo", "screen", "screen-events"};

// Ends each line with a newline, the last one too, so that a screen row is not taken for output
// that lacks its final newline.
std::string linesOf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// Compares what the program showed with the blocks of the case and stores only the kinds that
// differ. An error is returned only when a block cannot be parsed.
Outcome<> checkOutputs(const Case& c, const ChildResult& r, const Vars& vars, Verdict& v) {
    Screen screen;
    if (c.blockOf("screen")) {
        screen.feed(r.terminal);
        // Sequences that the screen model does not know are a problem of their own, since the text
        // it shows may then be wrong even if it happens to match.
        if (!screen.unknown().empty()) {
            v.problems.push_back("the screen got what its model does not know: " +
                                 escapeLine(screen.unknown(), vars) + "\n");
        }
    }
    // Needs an entry for each name in kShownKinds, because at() below throws on a missing key.
    const std::map<std::string_view, std::string> actual = {
        {"stdout", r.out},
        {"stderr", r.err},
        {"tty-echo", r.terminal},
        {"screen", linesOf(screen.text())},
        {"screen-events", linesOf(screen.events())}};
    for (const char* kind : kShownKinds) {
        const Block* b = c.blockOf(kind);
        if (!b && std::string_view(kind) != "stdout" && std::string_view(kind) != "stderr") {
            continue;  // what the terminal shows is checked only on request
        }
        // A missing stdout or stderr block stands for empty output, so unexpected text there fails
        // the case.
        auto check = checkText(kind, b ? b->body : "", actual.at(kind), vars);
        if (!check) {
            return std::unexpected(check.error());
        }
        if (!check->ok) {
            v.outputs[kind] = *check;
        }
    }
    return {};
}

// Reports at most one ending. The timeout is tested first because a program killed for it has no
// exit status of its own worth comparing.
void checkEnding(const Case& c, const ChildResult& r, Verdict& v) {
    if (r.timedOut) {
        std::ostringstream seconds;
        seconds << c.timeoutSeconds;
        v.problems.push_back("the program did not finish within " + seconds.str() +
                             " s and was killed\n");
    } else if (r.signal != 0) {
        v.problems.push_back("the program was killed by signal " + std::to_string(r.signal) + " (" +
                             strsignal(r.signal) + ")\n");
    } else if (r.exitStatus != c.exitStatus) {
        v.problems.push_back("exit status: expected " + std::to_string(c.exitStatus) + ", got " +
                             std::to_string(r.exitStatus) + "\n");
    }
}

// Joins a check's messages to those already found, or passes its error on, so that runCase can
// chain the checks and stop only when one could not be made.
template <class T>
Outcome<> append(Outcome<std::vector<T>> found, std::vector<T>& into) {
    if (!found) {
        return std::unexpected(found.error());
    }
    into.insert(into.end(), found->begin(), found->end());
    return {};
}

// Runs the case in a fixed order: servers, home directory, variables, replies, layout, program,
// checks. The variables need the ports and the home path, and the later steps need the variables.
// The home object is a local, so the directory is still there for checkFilesAfter and is removed
// on each way out.
Outcome<Verdict> runCase(const Case& c, const Options& o) {
    // Before the home directory: a server that cannot listen ends the runner at once.
    ScriptedServer server;
    ScriptedServer server2;
    auto home = TempHome::create();
    if (!home) {
        return std::unexpected(home.error());
    }
    Vars vars{home->path(),
              server.url(),
              std::to_string(server.port()),
              ORVEX_DEFAULT_SERVER_URL,
              server2.url(),
              std::to_string(server2.port())};
    if (auto ok = loadReplies(c, vars, server, server2); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = layOut(c, home->path(), vars); !ok) {
        return std::unexpected(ok.error());
    }
    auto plan = childPlan(c, o, vars);
    if (!plan) {
        return std::unexpected(plan.error());
    }
    // Lets the child's run follow how many requests the first server has received; those to the
    // second are not counted. The reference stays valid because the server was declared before the
    // plan and outlives it.
    plan->requestsSoFar = [&server] { return server.requests().size(); };
    auto result = runChild(*plan);
    // Both servers stop before the result is examined, so they are stopped on the error path too,
    // and the request lists are read only afterwards.
    server.stop();
    server2.stop();
    if (!result) {
        return std::unexpected(result.error());
    }
    Verdict v;
    // From here mismatches pile up in the verdict instead of ending the run, so that one report
    // shows a wrong exit status together with wrong output, requests and files.
    checkEnding(c, *result, v);
    if (auto ok = checkOutputs(c, *result, vars, v); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = append(checkRequests(c, false, server.requests(), vars), v.problems); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = append(checkRequests(c, true, server2.requests(), vars), v.problems); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = append(checkFilesAfter(c, home->path(), vars), v.problems); !ok) {
        return std::unexpected(ok.error());
    }
    return v;
}

// Rewrites the stdout and stderr blocks of the case file to what the program printed.
Outcome<bool> rewrite(Case& c, const Verdict& v) {
    bool changed = false;
    for (const char* kind : {"stdout", "stderr"}) {
        auto it = v.outputs.find(kind);
        // A kind without an entry already matched, so its block is left exactly as written.
        if (it == v.outputs.end()) {
            continue;
        }
        changed = true;
        auto found = std::find_if(c.blocks.begin(), c.blocks.end(),
                                  [&](const Block& b) { return b.kind() == kind; });
        // An existing block keeps its place and header and gets a new body. A missing one is
        // appended at the end of the case.
        if (found != c.blocks.end()) {
            found->body = it->second.updated;
        } else {
            c.blocks.push_back(
                Block{"-- " + std::string(kind) + " --", {kind}, it->second.updated});
        }
    }
    // The file is opened for truncation only when something differs, so a case that holds is not
    // touched.
    if (changed) {
        std::ofstream out(c.path, std::ios::binary | std::ios::trunc);
        if (!(out << caseText(c)) || !out.flush()) {
            return failure("cannot write " + c.path);
        }
    }
    return changed;
}

constexpr const char* kUsage =
    "usage: orvex-e2e [--update] PATH-OF-ORVEX CASE-FILE\n"
    "       orvex-e2e --block KIND CASE-FILE";

// Options may stand anywhere among the paths; the other words are collected and counted at the
// end. "--update ./orvex a.case" leaves two words, the program and the case, while "--block stdout
// a.case" leaves one.
Outcome<Options> parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--update") {
            o.update = true;
        } else if (arg == "--block" && i + 1 < argc && *argv[i + 1] != '\0') {
            o.block = argv[++i];
        } else {
            rest.push_back(arg);
        }
    }
    const bool printing = !o.block.empty();
    // Printing takes just the case file and cannot be combined with --update. The count also
    // guarantees that front() and back() below have an element.
    if (rest.size() != (printing ? 1u : 2u) || (printing && o.update)) {
        return failure(kUsage);
    }
    if (!printing) {
        o.program = rest.front();
    }
    o.casePath = rest.back();
    return o;
}

// The body is printed raw, with its variables and wildcards unexpanded. The flush comes before the
// stream is tested, so that a failed write gives status 2.
int printBlock(const Case& c, const std::string& kind) {
    const Block* b = c.blockOf(kind);
    if (b == nullptr) {
        std::cerr << c.path << ": no " << kind << " block\n";
        return 2;
    }
    std::cout << b->body << std::flush;
    return std::cout ? 0 : 2;
}

// Turns the verdict into the exit status and prints nothing for a case that holds, unless an
// update rewrote it. The command line shows the arguments as the case spells them, before
// variables are replaced.
int report(Case& c, Verdict& v, bool update) {
    std::string command = "orvex";
    for (const std::string& word : c.args) {
        command += " " + shellQuote(word);
    }
    if (update) {
        auto changed = rewrite(c, v);
        if (!changed) {
            std::cout << changed.error() << "\n";
            return 2;
        }
        if (*changed) {
            std::cout << "updated " << c.path << "\n";
        }
        // The rewritten blocks now agree with the output, so these differences are settled.
        // Problems and terminal differences remain and still fail the case.
        v.outputs.erase("stdout");
        v.outputs.erase("stderr");
    }
    if (v.problems.empty() && v.outputs.empty()) {
        return 0;
    }
    std::cout << "FAIL " << c.path << ": " << c.title << "\n$ " << command << "\n";
    for (const std::string& p : v.problems) {
        std::cout << p;
    }
    // Goes through the fixed list because the map would give the kinds in alphabetical order.
    for (const char* kind : kShownKinds) {
        if (auto it = v.outputs.find(kind); it != v.outputs.end()) {
            std::cout << it->second.diff;
        }
    }
    return 1;
}

// Any failure before there is a verdict gives status 2, which keeps a case that could not be run
// distinct from one that failed.
int run(int argc, char** argv) {
    auto o = parseOptions(argc, argv);
    if (!o) {
        std::cerr << o.error() << "\n";
        return 2;
    }
    auto c = readCase(o->casePath);
    if (!c) {
        std::cerr << c.error() << "\n";
        return 2;
    }
    if (!o->block.empty()) {
        return printBlock(*c, o->block);
    }
    auto v = runCase(*c, *o);
    if (!v) {
        std::cerr << o->casePath << ": " << v.error() << "\n";
        return 2;
    }
    return report(*c, *v, o->update);
}

}  // namespace

}  // namespace orvex::e2e

int main(int argc, char** argv) {
    // A program that exits early closes its pipes; the runner must live on to report it.
    signal(SIGPIPE, SIG_IGN);
    // Fixes the mask whatever the caller's was, so that parent directories created without an
    // explicit mode come out as 0755.
    umask(022);
    return orvex::e2e::run(argc, argv);
}
