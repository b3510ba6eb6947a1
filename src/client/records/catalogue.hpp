/*
 * Holds the decoded replies for blueprints, tiers, balance, transactions and usage. The listing
 * records wrap a List of an item record and add a Count that is decoded on its own, not computed
 * from the items. Each Fields table ties members to JSON keys for the decoder and the writers, so
 * a member and its row have to be added or removed together. Numbers start at 0 and strings empty,
 * which means a value missing from a reply looks the same as a zero or empty one; only List and
 * std::optional can tell absence apart.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/fields.hpp"
#include "client/records/list.hpp"

// Records of the catalogue, balance and usage endpoints, members in the service's order,
// and the program's own record of the balance report.
namespace orvex::client {

// Serves both as the whole reply of GetBlueprint and as an item of ListBlueprintsResponse, so a
// change here affects both.
struct BlueprintResponse {
    std::string ID;  // such as "base"
    std::string Name;
    std::string Version;
    std::string Description;
    // This and the two numbers below have no absent state: 0 may mean that the service gave 0 or
    // gave nothing.
    int64_t MinMemoryMB = 0;
    int64_t RecommendedMemoryMB = 0;
    int64_t MinVCPU = 0;
    // The present flag of a List takes part in the defaulted comparison, so two blueprints differ
    // if one has no "tools" and the other has an empty array.
    List<std::string> Tools;
    List<std::string> Tags;

    using Fields =
        FieldTable<Field<&BlueprintResponse::ID, "id">, Field<&BlueprintResponse::Name, "name">,
                   Field<&BlueprintResponse::Version, "version">,
                   Field<&BlueprintResponse::Description, "description">,
                   Field<&BlueprintResponse::MinMemoryMB, "min_memory_mb">,
                   Field<&BlueprintResponse::RecommendedMemoryMB, "recommended_memory_mb">,
                   Field<&BlueprintResponse::MinVCPU, "min_vcpu">,
                   Field<&BlueprintResponse::Tools, "tools">,
                   Field<&BlueprintResponse::Tags, "tags">>;

    bool operator==(const BlueprintResponse&) const = default;
};

struct ListBlueprintsResponse {
    List<BlueprintResponse> Blueprints;
    // Taken from the reply; use Blueprints.size() to bound a loop over the items.
    int64_t Count = 0;

    using Fields = FieldTable<Field<&ListBlueprintsResponse::Blueprints, "blueprints">,
                              Field<&ListBlueprintsResponse::Count, "count">>;

    bool operator==(const ListBlueprintsResponse&) const = default;
};

// Used alone by GetTier and as the item type of ListTiersResponse.
struct TierResponse {
    std::string ID;  // such as "nano"
    std::string Name;
    int64_t VCPU = 0;
    int64_t MemoryMB = 0;
    int64_t DiskGB = 0;
    // A double, so a tier can cost a fraction of an OCU per minute.
    double PriceOCUPerMin = 0;
    std::string Description;

    using Fields =
        FieldTable<Field<&TierResponse::ID, "id">, Field<&TierResponse::Name, "name">,
                   Field<&TierResponse::VCPU, "vcpu">, Field<&TierResponse::MemoryMB, "memory_mb">,
                   Field<&TierResponse::DiskGB, "disk_gb">,
                   Field<&TierResponse::PriceOCUPerMin, "price_ocu_per_min">,
                   Field<&TierResponse::Description, "description">>;

    bool operator==(const TierResponse&) const = default;
};

struct ListTiersResponse {
    // Iterating an absent list is fine: it holds no items and behaves like an empty one. Check
    // present when the difference matters.
    List<TierResponse> Tiers;
    int64_t Count = 0;

    using Fields = FieldTable<Field<&ListTiersResponse::Tiers, "tiers">,
                              Field<&ListTiersResponse::Count, "count">>;

    bool operator==(const ListTiersResponse&) const = default;
};

// Belongs to a single project, named by ProjectID, although the request path carries no project
// ID.
struct BalanceResponse {
    std::string ProjectID;
    double Balance = 0;  // in OCUs
    std::string UpdatedAt;

    using Fields = FieldTable<Field<&BalanceResponse::ProjectID, "project_id">,
                              Field<&BalanceResponse::Balance, "balance">,
                              Field<&BalanceResponse::UpdatedAt, "updated_at">>;

    // Compares Balance exactly, with no tolerance: a sum of 0.1 and 0.2 does not equal a decoded
    // 0.3.
    bool operator==(const BalanceResponse&) const = default;
};

struct TransactionResponse {
    std::string ID;
    std::string ProjectID;
    std::string Type;  // credit or debit kind, as the service names it
    // Kept just as decoded: nothing here ties its sign to Type, so code that adds amounts up must
    // not assume one.
    double Amount = 0;
    std::string Description;
    std::string CreatedAt;

    using Fields = FieldTable<
        Field<&TransactionResponse::ID, "id">, Field<&TransactionResponse::ProjectID, "project_id">,
        Field<&TransactionResponse::Type, "type">, Field<&TransactionResponse::Amount, "amount">,
        Field<&TransactionResponse::Description, "description">,
        Field<&TransactionResponse::CreatedAt, "created_at">>;

    bool operator==(const TransactionResponse&) const = default;
};

// Holds the reply to one request of GetBalanceTransactions, whose limit and offset choose the part
// of the history asked for.
struct BalanceTransactionsResponse {
    List<TransactionResponse> Transactions;
    int64_t Count = 0;

    using Fields = FieldTable<Field<&BalanceTransactionsResponse::Transactions, "transactions">,
                              Field<&BalanceTransactionsResponse::Count, "count">>;

    bool operator==(const BalanceTransactionsResponse&) const = default;
};

// Written by `usage --json`: EndTime is left out while absent.
struct UsageRecordResponse {
    std::string ID;
    std::string ProjectID;
    std::string VMID;
    std::string TierID;
    std::string StartTime;
    std::optional<std::string> EndTime;  // absent while the VM is still running
    // Has no omission rule, so a record with 0 OCUs still writes "ocus", whereas an absent EndTime
    // drops its key.
    double OCUs = 0;

    using Fields = FieldTable<
        Field<&UsageRecordResponse::ID, "id">, Field<&UsageRecordResponse::ProjectID, "project_id">,
        Field<&UsageRecordResponse::VMID, "vm_id">, Field<&UsageRecordResponse::TierID, "tier_id">,
        Field<&UsageRecordResponse::StartTime, "start_time">,
        Field<&UsageRecordResponse::EndTime, "end_time", Omit::WhenEmpty>,
        Field<&UsageRecordResponse::OCUs, "ocus">>;

    bool operator==(const UsageRecordResponse&) const = default;
};

// An empty range and a missing "records" both give no items, but only the first leaves Records
// present.
struct ListUsageResponse {
    List<UsageRecordResponse> Records;
    int64_t Count = 0;
    // The total as the service reports it. It is not added up from Records, so the two can differ,
    // for instance through rounding.
    double TotalOCUs = 0;

    using Fields = FieldTable<Field<&ListUsageResponse::Records, "records">,
                              Field<&ListUsageResponse::Count, "count">,
                              Field<&ListUsageResponse::TotalOCUs, "total_ocus">>;

    bool operator==(const ListUsageResponse&) const = default;
};

}  // namespace orvex::client
