/*
 * Checks the text that the balance functions produce, without a service or a command bed.
 * formatAmount is compared by its return value, while the human and JSON writers fill a string
 * stream whose whole content must match, down to spaces and blank lines.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "commands/balance.hpp"

namespace orvex::commands {
namespace {

TEST(FormatAmount, SignComesFromTheTypeAlone) {
    // The result is a sign chosen by type, the amount with two decimals and the unit: "debit" with
    // -3 gives "-" plus "-3.00". 0.125 is exact in binary, so it is a true tie.
    const struct {
        const char* type;
        double amount;
        const char* want;
    } cases[] = {
        {"credit", 12.5, "+12.50 OCU"},
        {"debit", 3, "-3.00 OCU"},
        {"debit", -3, "--3.00 OCU"},  // the amount keeps its own sign
        {"credit", -1.5, "+-1.50 OCU"},
        {"Credit", 1, "-1.00 OCU"},  // only the exact lower-case word
        {"credit ", 1, "-1.00 OCU"},
        {"", 0.5, "-0.50 OCU"},
        {"refund", 0, "-0.00 OCU"},
        {"credit", 0.125, "+0.12 OCU"},  // ties go to the even digit
        {"credit", 0.005, "+0.01 OCU"},  // stored a little above 0.005
        {"debit", 1234567.891, "-1234567.89 OCU"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatAmount(c.type, c.amount), c.want) << c.type << " " << c.amount;
    }
}

TEST(BalanceHuman, LastUpdatedInItsOwnOffsetOrLeftOut) {
    // The clock time is printed as written, not converted, and its fraction is cut off rather than
    // rounded. A space instead of the "T" or a day such as 30 February drops the line.
    const struct {
        const char* updatedAt;
        const char* line;  // "" when the line is left out
    } cases[] = {
        {"2026-01-15T09:05:07Z", "  Last Updated:    2026-01-15 09:05:07\n"},
        {"2026-01-15T23:59:59.999999999-05:00", "  Last Updated:    2026-01-15 23:59:59\n"},
        {"2026-01-16T00:30:00+14:00", "  Last Updated:    2026-01-16 00:30:00\n"},
        {"2026-01-15 09:05:07", ""},
        {"", ""},
        {"2026-02-30T00:00:00Z", ""},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        const client::BalanceResponse balance{.Balance = 1234.5, .UpdatedAt = c.updatedAt};
        ASSERT_TRUE(outputBalanceHuman(balance, {}, out).has_value());
        EXPECT_EQ(out.str(), std::string("\n  Current Balance: 1234.50 OCU\n") + c.line +
                                 "\nNo transactions found.\n")
            << c.updatedAt;
    }
}

// An empty updated_at stays in the JSON, though the human form leaves its line out.
TEST(BalanceJSON, TransactionsAreNeverNull) {
    std::ostringstream out;
    ASSERT_TRUE(outputBalanceJSON({.ProjectID = "p"}, {}, out).has_value());
    EXPECT_EQ(out.str(),
              "{\n"
              "  \"project_id\": \"p\",\n"
              "  \"balance\": 0,\n"
              "  \"updated_at\": \"\",\n"
              "  \"transactions\": []\n"
              "}\n");
}

}  // namespace
}  // namespace orvex::commands
