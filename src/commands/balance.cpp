/*
 * Shows a project's balance together with its latest transactions, as text or as JSON. The command
 * fetches both replies first and then picks one of two writers. The JSON writer copies the replies
 * into output records of their own, while the text writer formats amounts and dates for reading.
 */
#include <ostream>
#include <utility>
#include <vector>

#include "client/client.hpp"
#include "commands/balance.hpp"
#include "commands/print_json.hpp"
#include "commands/session.hpp"
#include "text/numbers.hpp"
#include "text/rfc3339.hpp"
#include "text/table.hpp"
#include "text/truncate.hpp"

namespace orvex::commands {

namespace {

const char* const kBalanceLong =
    "Display the current OCU (Orvex Compute Units) balance for your project\n"
    "and list recent transaction history showing credits and debits.\n"
    "\n"
    "Examples:\n"
    "  # Show balance with human-readable formatting\n"
    "  orvex balance\n"
    "\n"
    "  # Output as JSON for scripting\n"
    "  orvex balance --json";

// The most transactions asked for in one run; the line below the table counts those received,
// which may be fewer.
constexpr std::int64_t kTransactionLimit = 10;
constexpr size_t kDescriptionWidth = 40;

// The date of a transaction in its own offset, or its text as received.
std::string transactionDate(const std::string& createdAt) {
    const auto t = text::parseRFC3339(createdAt);
    // A date that cannot be parsed is shown as it came, so the transaction keeps its row.
    return t ? text::formatDate(*t) : createdAt;
}

// Expects a list with entries; outputBalanceHuman handles the empty one before calling this.
void printTransactions(std::ostream& out, const client::BalanceTransactionsResponse& list) {
    out << "Recent Transactions:\n\n";
    text::Table table(out);
    table.write("DATE\tTYPE\tAMOUNT\tDESCRIPTION\n");
    table.write("----\t----\t------\t-----------\n");
    for (const client::TransactionResponse& t : list.Transactions) {
        table.row({transactionDate(t.CreatedAt), t.Type, formatAmount(t.Type, t.Amount),
                   text::truncateString(t.Description, kDescriptionWidth)});
    }
    // Flushed before out is written to directly again, so that the closing line follows the rows.
    table.flush();
    out << "\nShowing " << list.Transactions.size() << " transaction(s)\n";
}

constexpr cli::Opt<bool> kJSON{"json", "Output in JSON format"};

// No login check: the key in effect, possibly none, goes out and the service decides.
Result<> runBalance(cli::Context& ctx) {
    return executeBalance(services(ctx), ctx.flags.get(kJSON));
}

}  // namespace

// The sign comes from the type alone, and only the exact text "credit" gives a plus: "credit" with
// 12.5 becomes "+12.50 OCU", and "debit" with 3 becomes "-3.00 OCU". Any other type also gets a
// minus.
std::string formatAmount(const std::string& type, double amount) {
    return (type == "credit" ? "+" : "-") + text::formatFixed2(amount) + " OCU";
}

// Amounts stay plain numbers here, without the sign or rounding of the table, so a script has to
// read the direction from Type.
BalanceOutput makeBalanceOutput(const client::BalanceResponse& balance,
                                const client::BalanceTransactionsResponse& transactions) {
    std::vector<TransactionOutput> items;
    for (const client::TransactionResponse& t : transactions.Transactions) {
        items.push_back({
            .ID = t.ID,
            .Type = t.Type,
            .Amount = t.Amount,
            .Description = t.Description,
            .CreatedAt = t.CreatedAt,
        });
    }
    return BalanceOutput{
        .ProjectID = balance.ProjectID,
        .Balance = balance.Balance,
        .UpdatedAt = balance.UpdatedAt,
        .Transactions = std::move(items),  // a present list: [] when there are none, never null
    };
}

Result<> outputBalanceJSON(const client::BalanceResponse& balance,
                           const client::BalanceTransactionsResponse& transactions,
                           std::ostream& out) {
    return printJSON(out, makeBalanceOutput(balance, transactions));
}

// Nothing in here returns an error; the Result matches outputBalanceJSON, so executeBalance can
// return either.
Result<> outputBalanceHuman(const client::BalanceResponse& balance,
                            const client::BalanceTransactionsResponse& transactions,
                            std::ostream& out) {
    out << "\n";
    out << "  Current Balance: " << text::formatFixed2(balance.Balance) << " OCU\n";
    // Unlike a transaction's date, an update time that cannot be parsed is not shown as received:
    // its line is dropped.
    if (const auto updated = text::parseRFC3339(balance.UpdatedAt)) {
        out << "  Last Updated:    " << text::formatDateTime(*updated) << "\n";
    }
    out << "\n";
    // Returns early so that no table heading is printed above zero rows.
    if (transactions.Transactions.empty()) {
        out << "No transactions found.\n";
        return {};
    }
    printTransactions(out, transactions);
    return {};
}

// Both requests are made before anything is printed, so a failure prints nothing.
Result<> executeBalance(const Services& s, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    // Asked first; if it fails, the transactions are not requested at all.
    auto balance = c.GetBalance();
    if (!balance) {
        return fail(balance.error().wrap("get balance"));
    }
    // Each error is wrapped with the name of its request, so the message tells which of the two
    // failed.
    auto transactions = c.GetBalanceTransactions(kTransactionLimit, 0);
    if (!transactions) {
        return fail(transactions.error().wrap("get transactions"));
    }
    if (json) {
        return outputBalanceJSON(*balance, *transactions, out);
    }
    return outputBalanceHuman(*balance, *transactions, out);
}

cli::Command balanceCommand() {
    return cli::Command{
        .use = "balance",
        .shortHelp = "Show current OCU balance and recent transactions",
        .longHelp = kBalanceLong,
        .flags = {kJSON},
        .run = runBalance,
    };
}

}  // namespace orvex::commands
