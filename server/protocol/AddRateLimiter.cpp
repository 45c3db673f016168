/*
 * Decides whether an add may go on, using four sets of token buckets behind one mutex. An admitted
 * add is charged to its address, its network and, when given, its name, while a failed one is
 * charged only to the failure buckets. Asking with wait() and charging with take() happen under
 * the same lock, so that two threads cannot both spend the last token.
 */
#include "server/protocol/AddRateLimiter.h"

#include "server/protocol/ClientAddress.h"

namespace volandra::server {

namespace {

AddLimits addressOnly(double perMinute, double burst) {
    AddLimits limits;
    limits.perAddressPerMinute = perMinute;
    limits.addressBurst = burst;
    // These must be set to 0 here, as the defaults of AddLimits turn them on.
    limits.perNetworkPerMinute = 0;
    limits.perNamePerMinute = 0;
    limits.failuresPerMinute = 0;
    return limits;
}

}  // namespace

AddRateLimiter::AddRateLimiter(const AddLimits& limits)
    : addresses_(limits.perAddressPerMinute, limits.addressBurst),
      networks_(limits.perNetworkPerMinute, limits.networkBurst),
      names_(limits.perNamePerMinute, limits.nameBurst),
      failures_(limits.failuresPerMinute, limits.failureBurst) {}

AddRateLimiter::AddRateLimiter(double perMinute, double burst)
    : AddRateLimiter(addressOnly(perMinute, burst)) {}

std::optional<AddRefusal> AddRateLimiter::admit(const std::string& address,
                                                const std::string_view* name,
                                                Clock::time_point now) {
    const std::string key = clientAddressKey(address);
    const std::string networkKey = clientNetworkKey(address);
    std::lock_guard lock(mutex_);
    // The limits are all asked before one is charged, so a refusal by the network or the name
    // leaves the address's allowance untouched. The first limit met gives the reason.
    if (const auto wait = addresses_.wait(key, now))
        return AddRefusal{*wait, "too many adds from this address", AddRefusal::Limit::Address};
    if (const auto wait = networks_.wait(networkKey, now))
        return AddRefusal{*wait, "too many adds from this network", AddRefusal::Limit::Network};
    if (name && !names_.unlimited()) {
        // The name's length is bounded by the name limit before an add gets here.
        std::string nameKey = key;
        nameKey.push_back('\n');  // never in an address nor in a stored name
        nameKey.append(*name);
        if (const auto wait = names_.wait(nameKey, now))
            return AddRefusal{*wait, "too many adds from this address", AddRefusal::Limit::Name};
        names_.take(nameKey, now);
    }
    addresses_.take(key, now);
    networks_.take(networkKey, now);
    return std::nullopt;
}

void AddRateLimiter::setLimits(const AddLimits& limits) {
    std::lock_guard lock(mutex_);
    addresses_.setRate(limits.perAddressPerMinute, limits.addressBurst);
    networks_.setRate(limits.perNetworkPerMinute, limits.networkBurst);
    names_.setRate(limits.perNamePerMinute, limits.nameBurst);
    failures_.setRate(limits.failuresPerMinute, limits.failureBurst);
}

std::optional<int> AddRateLimiter::failed(const std::string& address, Clock::time_point now) {
    const std::string key = clientAddressKey(address);
    std::lock_guard lock(mutex_);
    // A failure over the limit is not charged, so repeating it does not use up more of the
    // allowance.
    if (const auto wait = failures_.wait(key, now))
        return wait;
    failures_.take(key, now);
    return std::nullopt;
}

std::size_t AddRateLimiter::trackedAddresses() const {
    std::lock_guard lock(mutex_);
    // One client may be counted several times here, once for each kind of bucket that holds a key
    // of its own.
    return addresses_.size() + networks_.size() + names_.size() + failures_.size();
}

}  // namespace volandra::server
