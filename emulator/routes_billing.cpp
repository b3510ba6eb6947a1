/*
 * Meters VM use, works out the account balance and answers the billing and catalogue requests.
 * `startUsage` opens a record whose `endTime` of 0 marks it as running; `endUsage` closes it and
 * books the cost as a debit. `balanceOf` adds up the transactions and takes off the cost so far of
 * open records, so closing a record moves its cost from one sum to the other.
 */
#include <algorithm>
#include <cstdio>

#include "catalogue.hpp"
#include "clock.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

double ocusOf(const UsageRecord& r, std::int64_t now) {
    // A running record is priced up to `now`, a closed one up to its own end. 90 seconds at 0.5 a
    // minute cost 0.75; a clock set back gives 0, not a negative cost.
    std::int64_t end = r.endTime > 0 ? r.endTime : now;
    return static_cast<double>(std::max<std::int64_t>(0, end - r.startTime)) / 60.0 * r.pricePerMin;
}

// A query parameter that must be a whole number in a range; absent gives the fallback.
Checked<std::int64_t> queryInteger(const httplib::Request& req, const char* name,
                                   std::int64_t fallback, std::int64_t low, std::int64_t high) {
    if (!req.has_param(name)) {
        return fallback;
    }
    std::string text = req.get_param_value(name);
    std::int64_t value = 0;
    bool digits =
        !text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        value = std::stoll(text);
    }
    if (!digits || value < low || value > high) {
        return std::unexpected(invalid(std::string(name) + " must be a whole number from " +
                                       std::to_string(low) + " to " + std::to_string(high)));
    }
    return value;
}

}  // namespace

void Service::startUsage(const Vm& vm) {
    // The price is copied into the record, so later sums need no look-up of the tier; an unknown
    // tier costs 0.
    const Tier* tier = findTier(vm.tier);
    state_.usage.push_back({newUUID(), vm.accountId, vm.projectId, vm.id, vm.tier,
                            tier ? tier->pricePerMin : 0.0, now(), 0});
}

// Closing a stretch of use charges it to the balance as one debit.
void Service::endUsage(const Vm& vm) {
    std::int64_t at = now();
    for (auto& r : state_.usage) {
        // Only open records match, so a second call for the same VM books nothing more.
        if (r.vmId == vm.id && r.endTime == 0) {
            r.endTime = std::max(at, r.startTime);
            double amount = ocusOf(r, at);
            char text[128];
            // `snprintf` cuts a long tier id short instead of writing past `text`.
            std::snprintf(text, sizeof text, "VM %s on %s, %lld s", vm.id.substr(0, 8).c_str(),
                          r.tierId.c_str(), static_cast<long long>(r.endTime - r.startTime));
            state_.transactions.push_back(
                {newUUID(), r.accountId, r.projectId, "debit", amount, text, at});
        }
    }
}

double Service::balanceOf(const std::string& accountId) {
    double total = 0;
    for (const auto& t : state_.transactions) {
        if (t.accountId == accountId) {
            // Debits are booked without a minus sign, so the type decides. With a credit of 100, a
            // debit of 0.75 and a VM that has run 2 minutes at 0.5, the balance is 98.25.
            total += t.type == "credit" ? t.amount : -t.amount;
        }
    }
    // What running VMs have used so far is owed already, though not yet booked.
    std::int64_t at = now();
    for (const auto& r : state_.usage) {
        if (r.accountId == accountId && r.endTime == 0) {
            total -= ocusOf(r, at);
        }
    }
    return total;
}

Reply Service::listBlueprints(Call&) {
    json list = json::array();
    for (const auto& b : blueprints()) {
        list.push_back(toJson(b));
    }
    return ok({{"blueprints", list}, {"count", list.size()}});
}

Reply Service::getBlueprint(Call& call) {
    const Blueprint* b = findBlueprint(call.param(1));
    return b ? ok(toJson(*b)) : notFound("blueprint " + call.param(1));
}

Reply Service::listTiers(Call&) {
    json list = json::array();
    for (const auto& t : tiers()) {
        list.push_back(toJson(t));
    }
    return ok({{"tiers", list}, {"count", list.size()}});
}

Reply Service::getTier(Call& call) {
    const Tier* t = findTier(call.param(1));
    return t ? ok(toJson(*t)) : notFound("tier " + call.param(1));
}

Reply Service::balance(Call& call) {
    // The first project found only labels the reply, and the id is empty when the account has
    // none; the balance covers the whole account.
    std::string projectId;
    for (const auto& p : state_.projects) {
        if (p.accountId == call.accountId) {
            projectId = p.id;
            break;
        }
    }
    return ok({{"project_id", projectId},
               {"balance", balanceOf(call.accountId)},
               {"updated_at", rfc3339(now())}});
}

Reply Service::transactions(Call& call) {
    auto limit = queryInteger(call.req, "limit", 10, 1, 100);
    if (!limit) {
        return limit.error();
    }
    auto offset = queryInteger(call.req, "offset", 0, 0, 100000000);
    if (!offset) {
        return offset.error();
    }
    // Pointers avoid copying the records; they stay valid because nothing is added to the list
    // before the reply is built.
    std::vector<const Transaction*> mine;
    for (const auto& t : state_.transactions) {
        if (t.accountId == call.accountId) {
            mine.push_back(&t);
        }
    }
    std::reverse(mine.begin(), mine.end());  // newest first
    json list = json::array();
    // With 25 entries, offset 20 and limit 10 give the last 5, while `count` stays 25; an offset
    // past the end gives an empty list.
    for (std::size_t i = static_cast<std::size_t>(*offset);
         i < mine.size() && list.size() < static_cast<std::size_t>(*limit); ++i) {
        const Transaction& t = *mine[i];
        list.push_back({{"id", t.id},
                        {"project_id", t.projectId},
                        {"type", t.type},
                        {"amount", t.amount},
                        {"description", t.description},
                        {"created_at", rfc3339(t.createdAt)}});
    }
    return ok({{"transactions", list}, {"count", mine.size()}});
}

Reply Service::listUsage(Call& call) {
    std::int64_t since = 0;
    std::int64_t until = INT64_MAX;
    for (const char* name : {"since", "until"}) {
        if (!call.req.has_param(name)) {
            continue;
        }
        auto day = parseDay(call.req.get_param_value(name));
        if (!day) {
            return invalid(std::string(name) + " must be a date in the form YYYY-MM-DD");
        }
        if (std::string(name) == "since") {
            since = *day;
        } else {
            until = *day + 86400;  // the whole day counts
        }
    }
    std::int64_t at = now();
    json list = json::array();
    double total = 0;
    for (const auto& r : state_.usage) {
        std::int64_t end = r.endTime > 0 ? r.endTime : at;
        // Keeps records that overlap the range. One that began before `since` but ended later is
        // listed with its full cost, not just the part inside the range, and `total_ocus` adds up
        // those full costs.
        if (r.accountId != call.accountId || r.startTime >= until || end < since) {
            continue;
        }
        double ocus = ocusOf(r, at);
        total += ocus;
        list.push_back({{"id", r.id},
                        {"project_id", r.projectId},
                        {"vm_id", r.vmId},
                        {"tier_id", r.tierId},
                        {"start_time", rfc3339(r.startTime)},
                        {"end_time", r.endTime > 0 ? json(rfc3339(r.endTime)) : json(nullptr)},
                        {"ocus", ocus}});
    }
    return ok({{"records", list}, {"count", list.size()}, {"total_ocus", total}});
}

}  // namespace orvex::emulator
