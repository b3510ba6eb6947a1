#include "text/numbers.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>

namespace orvex::text {
namespace {

TEST(FormatFixed2, RoundsTheExactValueToTwoDecimals) {
    const struct {
        double in;
        const char* want;
    } cases[] = {
        {0, "0.00"},
        {12.5, "12.50"},
        {3, "3.00"},
        {1234.5, "1234.50"},
        {1234567.891, "1234567.89"},
        {0.125, "0.12"},  // an exact tie goes to the even digit
        {0.375, "0.38"},
        {-0.125, "-0.12"},
        {0.005, "0.01"},  // stored a little above 0.005
        {2.675, "2.67"},  // stored a little below 2.675
        {1.005, "1.00"},
        {0.995, "0.99"},
        {9.995, "9.99"},
        {99.999, "100.00"},
        {-3, "-3.00"},
        {-0.001, "-0.00"},
        {-0.0, "-0.00"},
        {1e21, "1000000000000000000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFixed2(c.in), c.want) << c.want;
    }
}

TEST(FormatFixed2, LargestValuesFit) {
    const std::string s = formatFixed2(-std::numeric_limits<double>::max());
    EXPECT_EQ(s.size(), 1 + 309 + 3);
    EXPECT_EQ(s.substr(0, 6), "-17976");
    EXPECT_EQ(s.substr(s.size() - 3), ".00");
}

struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatFixed2, IgnoresTheLocale) {
    const std::locale savedGlobal =
        std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedC = old ? old : "C";
    // A C locale with a decimal comma, where one is installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    }
    const std::string s = formatFixed2(1234567.5);
    std::setlocale(LC_NUMERIC, savedC.c_str());
    std::locale::global(savedGlobal);
    EXPECT_EQ(s, "1234567.50");
}

}  // namespace
}  // namespace orvex::text
