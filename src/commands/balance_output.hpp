#pragma once

#include <string>

#include "client/records/fields.hpp"
#include "client/records/list.hpp"

// The record `balance --json` writes, made by the command from the service's two
// replies, with its field table; its writer is client::writeJSON, instantiated in
// balance_output.cpp.
namespace orvex::commands {

// One transaction of `balance --json`, as received (no sign applied, nothing shortened).
struct TransactionOutput {
    std::string ID;
    std::string Type;
    double Amount = 0;
    std::string Description;
    std::string CreatedAt;

    using Fields = client::FieldTable<client::Field<&TransactionOutput::ID, "id">,
                                      client::Field<&TransactionOutput::Type, "type">,
                                      client::Field<&TransactionOutput::Amount, "amount">,
                                      client::Field<&TransactionOutput::Description, "description">,
                                      client::Field<&TransactionOutput::CreatedAt, "created_at">>;

    bool operator==(const TransactionOutput&) const = default;
};

// The document of `balance --json`: every member always, transactions as [] when none.
struct BalanceOutput {
    std::string ProjectID;
    double Balance = 0;
    std::string UpdatedAt;
    client::List<TransactionOutput> Transactions;

    using Fields = client::FieldTable<client::Field<&BalanceOutput::ProjectID, "project_id">,
                                      client::Field<&BalanceOutput::Balance, "balance">,
                                      client::Field<&BalanceOutput::UpdatedAt, "updated_at">,
                                      client::Field<&BalanceOutput::Transactions, "transactions">>;

    bool operator==(const BalanceOutput&) const = default;
};

}  // namespace orvex::commands
