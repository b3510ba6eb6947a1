// orvex-man-pages: writes the manual page of every command of the tree into a directory.
// A build step, never installed: the pages come from the very texts and flags that --help
// shows, so they cannot drift from the program.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/system_message.hpp"
#include "cli/command.hpp"
#include "cli/man_page.hpp"
#include "commands/root.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: orvex-man-pages <directory> <date> <source>\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const orvex::cli::ManHeader header{
        .date = argv[2], .source = argv[3], .manual = "Orvex Manual"};
    orvex::cli::Command root = orvex::commands::rootCommand();
    orvex::cli::link(root);
    for (const orvex::cli::Command* cmd : orvex::cli::manPageCommands(root)) {
        const std::string path = dir + "/" + orvex::cli::manPageName(*cmd) + ".1";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << orvex::cli::manPage(*cmd, header);
        file.close();
        if (!file) {
            std::fprintf(stderr, "orvex-man-pages: write %s: %s\n", path.c_str(),
                         orvex::systemMessage(errno).c_str());
            return 1;
        }
    }
    return 0;
}
