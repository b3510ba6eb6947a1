// Stands in for ssh: writes its whole argument vector, argv[0] included, one word a line
// to $HOME/argv, so a test sees exactly what orvex handed over (a script cannot: the
// kernel replaces argv[0] of a script with the script's path).

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        return 2;
    }
    std::ofstream out(std::string(home) + "/argv");
    for (int i = 0; i < argc; ++i) {
        out << argv[i] << "\n";
    }
    return out ? 0 : 2;
}
