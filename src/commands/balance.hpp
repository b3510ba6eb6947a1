#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "client/records/catalogue.hpp"
#include "commands/balance_output.hpp"
#include "commands/services.hpp"

// `orvex balance`: the OCU balance and the latest transactions, as text or JSON.
namespace orvex::commands {

cli::Command balanceCommand();

// Sends whatever key it is given: with none the service's refusal is the error.
Result<> executeBalance(const Services& s, bool json);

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
