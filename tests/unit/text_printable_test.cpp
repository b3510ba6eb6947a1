#include "text/printable.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvex::text {
namespace {

constexpr char kDatabase[] = "/usr/share/unicode";
constexpr char32_t kCodePoints = 0x110000;

// The version on the first line of DerivedAge.txt ("# DerivedAge-15.0.0.txt"), or "".
std::string databaseVersion() {
    std::ifstream in(std::string(kDatabase) + "/DerivedAge.txt");
    std::string line;
    std::getline(in, line);
    const std::string prefix = "# DerivedAge-";
    const std::string suffix = ".txt";
    if (!line.starts_with(prefix) || !line.ends_with(suffix)) {
        return "";
    }
    return line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
}

// Printable by UnicodeData.txt: general category L*, M*, N*, P* or S*, or the ASCII
// space; code points it does not list are unassigned. Ranges are given as a pair of
// lines, "<..., First>" and "<..., Last>".
std::vector<bool> printableByDatabase(std::ifstream& in) {
    std::vector<bool> printable(kCodePoints, false);
    std::string line;
    char32_t first = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, ';');) {
            fields.push_back(f);
        }
        if (fields.size() < 3) {
            ADD_FAILURE() << "unreadable line: " << line;
            continue;
        }
        const auto cp = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
        if (fields[1].ends_with(", First>")) {
            first = cp;
            continue;
        }
        const char32_t from = fields[1].ends_with(", Last>") ? first : cp;
        const bool graphic = std::string("LMNPS").find(fields[2][0]) != std::string::npos;
        for (char32_t c = from; c <= cp; ++c) {
            printable[c] = graphic || c == ' ';
        }
    }
    return printable;
}

TEST(Printable, AgreesWithTheUnicodeDatabase) {
    std::ifstream in(std::string(kDatabase) + "/UnicodeData.txt");
    if (!in) {
        GTEST_SKIP() << "no " << kDatabase << "/UnicodeData.txt (Debian: unicode-data)";
    }
    const std::string version = databaseVersion();
    if (version != printableUnicodeVersion()) {
        GTEST_SKIP() << "the table is of Unicode " << printableUnicodeVersion() << ", " << kDatabase
                     << " of Unicode " << version;
    }
    const std::vector<bool> want = printableByDatabase(in);
    int wrong = 0;
    for (char32_t cp = 0; cp < kCodePoints && wrong < 10; ++cp) {
        if (isPrintable(cp) != want[cp]) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << ": printable "
                          << want[cp] << " in the database";
            ++wrong;
        }
    }
    EXPECT_FALSE(isPrintable(kCodePoints));
    EXPECT_FALSE(isPrintable(0xFFFFFFFF));
}

}  // namespace
}  // namespace orvex::text
