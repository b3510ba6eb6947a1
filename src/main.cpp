#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/prefault.hpp"
#include "base/system_message.hpp"
#include "cli/run.hpp"
#include "commands/root.hpp"
#include "commands/session.hpp"
#include "term/output_filter.hpp"

namespace {

// Before the other static initialisers: the C++ library's locale set-up is the first
// thing that walks over the program's code.
__attribute__((constructor(101))) void prefaultAtStart() { orvex::prefaultProgram(); }

int run(int argc, char** argv) {
    // Everything printed from here on, the last error line included, passes the filters.
    const orvex::term::FilteredStream out(std::cout);
    const orvex::term::FilteredStream err(std::cerr);
    const std::vector<std::string> args(argv + 1, argv + argc);
    orvex::cli::Command root = orvex::commands::rootCommandFor(args);
    orvex::cli::link(root);
    orvex::commands::Session session;
    auto result = orvex::cli::execute(root, args, session, std::cout, std::cerr, std::cin);
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        // Output that never arrived (a full disk, a closed pipe) is a failure, not success.
        const int e = errno;
        std::cerr << "write standard output: " << (e != 0 ? orvex::systemMessage(e) : "write error")
                  << "\n";
        return 1;
    }
    if (!result) {
        // An outcome with nothing to add to the report before it has an empty message.
        if (!result.error().message().empty()) {
            std::cerr << result.error().message() << "\n";
        }
        return result.error().exitStatus();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    orvex::prefaultHeap();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Every bound on what the service can make us hold is far below what a machine
        // has; a machine with less still gets a message rather than an abort. By now the
        // unwinding has given back what was held.
        std::cerr << "out of memory\n";
        return 1;
    }
}
