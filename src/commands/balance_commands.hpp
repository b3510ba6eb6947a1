#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "client/records/catalogue.hpp"

// `orvex balance`: the OCU balance and the latest transactions, as text or JSON.
namespace orvex::commands {

// One transaction of `balance --json`, as received (no sign applied, nothing shortened).
struct TransactionOutput {
    std::string ID;
    std::string Type;
    double Amount = 0;
    std::string Description;
    std::string CreatedAt;
};

// The document of `balance --json`: every member always, transactions as [] when none.
struct BalanceOutput {
    std::string ProjectID;
    double Balance = 0;
    std::string UpdatedAt;
    std::vector<TransactionOutput> Transactions;
};

// Sends whatever key it is given: with none the service's refusal is the error.
Result<> executeBalance(const std::string& serverURL, const std::string& apiKey, bool json,
                        std::ostream& out);

Result<> outputBalanceJSON(const client::BalanceResponse& balance,
                           const client::BalanceTransactionsResponse& transactions,
                           std::ostream& out);
Result<> outputBalanceHuman(const client::BalanceResponse& balance,
                            const client::BalanceTransactionsResponse& transactions,
                            std::ostream& out);

BalanceOutput makeBalanceOutput(const client::BalanceResponse& balance,
                                const client::BalanceTransactionsResponse& transactions);

// "+12.50 OCU" for the type "credit" exactly, "-3.00 OCU" for any other; the amount
// keeps its own sign, so a debit of -3 is "--3.00 OCU".
std::string formatAmount(const std::string& type, double amount);

}  // namespace orvex::commands
