#pragma once

#include <ostream>
#include <string>

#include "base/error.hpp"
#include "json/list.hpp"
#include "json/schema.hpp"

// The record `balance --json` writes, made by the command from the service's two
// replies, with its field table.
namespace orvex::commands {

// One transaction of `balance --json`, as received (no sign applied, nothing shortened).
struct TransactionOutput {
    std::string ID;
    std::string Type;
    double Amount = 0;
    std::string Description;
    std::string CreatedAt;

    bool operator==(const TransactionOutput&) const = default;
};

// The document of `balance --json`: every member always, transactions as [] when none.
struct BalanceOutput {
    std::string ProjectID;
    double Balance = 0;
    std::string UpdatedAt;
    json::List<TransactionOutput> Transactions;

    bool operator==(const BalanceOutput&) const = default;
};

// The document, as client::writeJSON writes the service's records.
Result<> writeJSON(std::ostream& out, const BalanceOutput& r);

}  // namespace orvex::commands

namespace orvex::json {

template <>
struct JsonFields<commands::TransactionOutput> {
    using R = commands::TransactionOutput;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Type>("type"),
        jsonField<&R::Amount>("amount"),
        jsonField<&R::Description>("description"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<commands::BalanceOutput> {
    using R = commands::BalanceOutput;
    static constexpr JsonField list[] = {
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Balance>("balance"),
        jsonField<&R::UpdatedAt>("updated_at"),
        jsonField<&R::Transactions>("transactions"),
    };
};

}  // namespace orvex::json
