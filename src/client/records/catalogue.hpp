#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/list.hpp"

// Records of the catalogue, balance and usage endpoints, members in the service's order,
// and the program's own record of the balance report.
namespace orvex::client {

struct BlueprintResponse {
    std::string ID;  // such as "base"
    std::string Name;
    std::string Version;
    std::string Description;
    int64_t MinMemoryMB = 0;
    int64_t RecommendedMemoryMB = 0;
    int64_t MinVCPU = 0;
    List<std::string> Tools;
    List<std::string> Tags;

    bool operator==(const BlueprintResponse&) const = default;
};

struct ListBlueprintsResponse {
    List<BlueprintResponse> Blueprints;
    int64_t Count = 0;

    bool operator==(const ListBlueprintsResponse&) const = default;
};

struct TierResponse {
    std::string ID;  // such as "nano"
    std::string Name;
    int64_t VCPU = 0;
    int64_t MemoryMB = 0;
    int64_t DiskGB = 0;
    double PriceOCUPerMin = 0;
    std::string Description;

    bool operator==(const TierResponse&) const = default;
};

struct ListTiersResponse {
    List<TierResponse> Tiers;
    int64_t Count = 0;

    bool operator==(const ListTiersResponse&) const = default;
};

struct BalanceResponse {
    std::string ProjectID;
    double Balance = 0;  // in OCUs
    std::string UpdatedAt;

    bool operator==(const BalanceResponse&) const = default;
};

struct TransactionResponse {
    std::string ID;
    std::string ProjectID;
    std::string Type;  // credit or debit kind, as the service names it
    double Amount = 0;
    std::string Description;
    std::string CreatedAt;

    bool operator==(const TransactionResponse&) const = default;
};

struct BalanceTransactionsResponse {
    List<TransactionResponse> Transactions;
    int64_t Count = 0;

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
    double OCUs = 0;

    bool operator==(const UsageRecordResponse&) const = default;
};

struct ListUsageResponse {
    List<UsageRecordResponse> Records;
    int64_t Count = 0;
    double TotalOCUs = 0;

    bool operator==(const ListUsageResponse&) const = default;
};

}  // namespace orvex::client
