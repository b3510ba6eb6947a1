/*
 * Declares the records of the catalogue and the lookups over them, which hand out references and
 * pointers into shared constant tables, so callers own and free nothing.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::emulator {

// The tables fill this by position: swapping two neighbouring fields of the same type would still
// compile but exchange their values.
struct Blueprint {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::int64_t minMemoryMB;
    std::int64_t recommendedMemoryMB;
    std::int64_t minVCPU;
    std::vector<std::string> tools;
    std::vector<std::string> tags;
};

struct Tier {
    std::string id;
    std::string name;
    std::int64_t vcpu;
    std::int64_t memoryMB;
    std::int64_t diskGB;
    double pricePerMin;
    std::string description;
};

const std::vector<Blueprint>& blueprints();
const std::vector<Tier>& tiers();
const Blueprint* findBlueprint(const std::string& id);
const Tier* findTier(const std::string& id);
// The smallest tier that holds the blueprint's recommended memory: the spawn default.
const Tier& defaultTierFor(const Blueprint& blueprint);

nlohmann::json toJson(const Blueprint& b);
nlohmann::json toJson(const Tier& t);

}  // namespace orvex::emulator
