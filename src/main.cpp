#include <iostream>
#include <string>
#include <vector>

#include "cli/run.hpp"
#include "commands/commands.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    orvex::cli::Command root = orvex::commands::rootCommand();
    orvex::cli::link(root);
    const std::vector<std::string> args(argv + 1, argv + argc);
    orvex::cli::Session session;
    auto result = orvex::cli::execute(root, args, session, std::cout, std::cerr, std::cin);
    std::cout.flush();
    if (!result) {
        std::cerr << result.error().message() << "\n";
        return 1;
    }
    return 0;
}
