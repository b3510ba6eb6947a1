/*
 * Holds two fixed tables, blueprints and tiers, and answers lookups by ID, the default tier for a
 * blueprint and the JSON form of a record. Both tables are built on first use and not changed
 * afterwards, so the references and pointers given out stay valid while the program runs. The
 * order of the tiers matters, because the default is found by scanning them from the front.
 */
#include "catalogue.hpp"

#include <algorithm>

namespace orvex::emulator {

const std::vector<Blueprint>& blueprints() {
    static const std::vector<Blueprint> all = {
        {"base",
         "Base",
         "24.04",
         "Minimal Ubuntu 24.04 with SSH",
         128,
         128,
         1,
         {"ssh", "bash", "curl", "git"},
         {"ubuntu", "minimal"}},
        {"claude-native",
         "Claude Native",
         "1.0.0",
         "Claude Code with Node.js 22",
         2048,
         2048,
         1,
         {"claude", "node", "npm", "git"},
         {"ai", "agent", "node"}},
        {"python-agent",
         "Python Agent",
         "1.0.0",
         "Python AI agent runtime",
         512,
         1024,
         1,
         {"python3", "pip", "uv", "git"},
         {"ai", "agent", "python"}},
        {"opencode",
         "OpenCode",
         "1.0.0",
         "OpenCode with OAuth",
         2048,
         2048,
         1,
         {"opencode", "node", "git"},
         {"ai", "agent", "editor"}},
        {"ubuntu-dev",
         "Ubuntu Dev",
         "24.04",
         "Ubuntu 24.04 with build tools",
         512,
         1024,
         1,
         {"gcc", "make", "cmake", "git", "python3"},
         {"ubuntu", "development"}},
    };
    return all;
}

const std::vector<Tier>& tiers() {
    // Keep the rows in order of rising memory: defaultTierFor takes the first that is large enough
    // and falls back to the last as the largest.
    static const std::vector<Tier> all = {
        {"nano", "Nano", 1, 128, 1, 0.01, "Smallest VM for scripts and light services"},
        {"micro", "Micro", 1, 512, 4, 0.02, "Small agents and tools"},
        {"small", "Small", 1, 1024, 8, 0.04, "General-purpose work"},
        {"dev", "Dev", 2, 2048, 16, 0.08, "Development environments and coding agents"},
        {"dev-plus", "Dev Plus", 4, 4096, 32, 0.16, "Builds and heavier workloads"},
    };
    return all;
}

namespace {

template <typename T>
const T* findById(const std::vector<T>& items, const std::string& id) {
    // Scans in table order, so the first row would win if an ID occurred twice. The result points
    // into `items`, which must outlive it.
    auto it =
        std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

const Blueprint* findBlueprint(const std::string& id) { return findById(blueprints(), id); }

const Tier* findTier(const std::string& id) { return findById(tiers(), id); }

const Tier& defaultTierFor(const Blueprint& blueprint) {
    for (const auto& t : tiers()) {
        // Only memory is compared, not minVCPU. A recommendation of 1024 passes over nano (128)
        // and micro (512) and stops at small.
        if (t.memoryMB >= blueprint.recommendedMemoryMB) {
            return t;
        }
    }
    // No tier is large enough, so the caller gets the biggest one, with less memory than
    // recommended.
    return tiers().back();
}

nlohmann::json toJson(const Blueprint& b) {
    // Pairs that start with a string make nlohmann build an object here, not an array of arrays.
    return {{"id", b.id},
            {"name", b.name},
            {"version", b.version},
            {"description", b.description},
            {"min_memory_mb", b.minMemoryMB},
            {"recommended_memory_mb", b.recommendedMemoryMB},
            {"min_vcpu", b.minVCPU},
            {"tools", b.tools},
            {"tags", b.tags}};
}

nlohmann::json toJson(const Tier& t) {
    return {{"id", t.id},
            {"name", t.name},
            {"vcpu", t.vcpu},
            {"memory_mb", t.memoryMB},
            {"disk_gb", t.diskGB},
            {"price_ocu_per_min", t.pricePerMin},
            {"description", t.description}};
}

}  // namespace orvex::emulator
