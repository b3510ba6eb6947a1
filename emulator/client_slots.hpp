#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvex::emulator {

// Counts the connections open from each client address, up to a limit per address.
class ClientSlots {
public:
    // Held while a connection is served; gives its place back when it goes.
    class Slot {
    public:
        Slot(ClientSlots& slots, std::string address)
            : slots_(&slots), address_(std::move(address)) {}
        ~Slot();
        Slot(Slot&& other) noexcept;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(Slot&&) = delete;

    private:
        ClientSlots* slots_;
        std::string address_;
    };

    explicit ClientSlots(std::size_t perClient) : perClient_(perClient) {}
    // A place for one more connection from `address`, or none when it has all of its own.
    // A refusal is reported to `refused`, once until all the address's connections have ended.
    std::optional<Slot> take(const std::string& address);
    void onRefused(std::function<void(const std::string& address, std::size_t open)> refused) {
        refused_ = std::move(refused);
    }

private:
    struct Client {
        std::size_t open = 0;
        bool refusalReported = false;
    };
    void give(const std::string& address);

    std::size_t perClient_;
    std::function<void(const std::string&, std::size_t)> refused_;
    std::mutex mu_;
    std::unordered_map<std::string, Client> clients_;
};

}  // namespace orvex::emulator
