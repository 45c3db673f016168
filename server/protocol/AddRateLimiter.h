#pragma once
// How many adds the server takes: token buckets keyed by client address (clientAddressKey) and by
// its network (clientNetworkKey, an IPv4 /24 or IPv6 /48). Good adds are counted per address, per
// network (so that a client cannot multiply its allowance by walking the addresses of its
// network) and per address and name, adds that fail their check apart from them, so that one client
// sending bad adds from behind a shared address does not lock the others out. A refusal says how
// many whole seconds until the add would be taken. Thread-safe: one lock around all buckets, held
// for a few map lookups.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/protocol/TokenBuckets.h"

namespace volandra::server {

/// How many adds the server takes, a minute and at once. A rate of 0 turns that limit off.
struct AddLimits {
    double perAddressPerMinute = 600;  ///< good adds per client address (many players share one)
    double addressBurst = 120;
    double perNetworkPerMinute = 600;  ///< good adds per IPv4 /24 or IPv6 /48, all its addresses
    double networkBurst = 120;
    double perNamePerMinute = 6;  ///< good adds per client address and name
    double nameBurst = 3;
    double failuresPerMinute = 60;  ///< adds with a wrong check value, per client address
    double failureBurst = 20;
};

/// Why an add was not taken, and when it would be.
struct AddRefusal {
    enum class Limit { Address, Network, Name };
    int retryAfterSeconds = 1;     ///< whole seconds, at least 1
    const char* reason = "";       ///< for the answer and the log: which limit it met
    Limit limit = Limit::Address;  ///< the limit it met (a name's is told apart only here)
};

class AddRateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit AddRateLimiter(const AddLimits& limits);
    /// Good adds limited per address only (`perMinute` 0: nothing is limited).
    AddRateLimiter(double perMinute, double burst);

    /// Takes one good add of `name` from `address`: nothing when admitted; otherwise which limit
    /// refused it and when it would be taken, and nothing is taken.
    std::optional<AddRefusal> admit(const std::string& address, std::string_view name,
                                    Clock::time_point now) {
        return admit(address, &name, now);
    }
    /// The same with no name (counted against the address and its network only).
    std::optional<AddRefusal> admit(const std::string& address, Clock::time_point now) {
        return admit(address, nullptr, now);
    }

    /// Limits every add from now on by `limits`; what each address has used is kept.
    void setLimits(const AddLimits& limits);

    /// Counts one add from `address` that failed its check: nothing while failures are within
    /// their limit; otherwise whole seconds until they will be again.
    std::optional<int> failed(const std::string& address, Clock::time_point now);

    /// Keys currently tracked (buckets not yet full again), over all four limits.
    std::size_t trackedAddresses() const;

  private:
    std::optional<AddRefusal> admit(const std::string& address, const std::string_view* name,
                                    Clock::time_point now);

    mutable std::mutex mutex_;
    TokenBuckets addresses_;
    TokenBuckets networks_;
    TokenBuckets names_;
    TokenBuckets failures_;
};

}  // namespace volandra::server
