/*
 * Limits the open connections per client address: take counts one in and returns a Slot, whose
 * destruction counts it out through give.
 */
#include "client_slots.hpp"

namespace orvex::emulator {

ClientSlots::Slot::~Slot() {
    if (slots_ != nullptr) {
        slots_->give(address_);
    }
}

ClientSlots::Slot::Slot(Slot&& other) noexcept
    : slots_(other.slots_), address_(std::move(other.address_)) {
    // Leaves the moved-from Slot with nothing to give back, so one connection is not counted out
    // twice.
    other.slots_ = nullptr;
}

std::optional<ClientSlots::Slot> ClientSlots::take(const std::string& address) {
    std::lock_guard lock(mu_);
    Client& client = clients_[address];
    if (client.open >= perClient_) {
        // Once until all its connections have ended: a client that keeps trying would fill the
        // log.
        if (!client.refusalReported && refused_) {
            // Runs with mu_ held, so the callback must not call take or destroy a Slot of this
            // object.
            refused_(address, client.open);
        }
        client.refusalReported = true;
        return std::nullopt;
    }
    ++client.open;
    return Slot(*this, address);
}

void ClientSlots::give(const std::string& address) {
    std::lock_guard lock(mu_);
    auto it = clients_.find(address);
    if (it != clients_.end() && --it->second.open == 0) {
        // Forgetting the address also resets refusalReported, so a later refusal is reported
        // again.
        clients_.erase(it);
    }
}

}  // namespace orvex::emulator
