#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace volandra::server {

/// A token bucket per client address for adds: `burst` adds at once, refilled at `perMinute`
/// adds a minute. A limit of 0 a minute admits everything.
class AddRateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    AddRateLimiter(double perMinute, double burst);

    /// Takes one add from `address`'s bucket at `now`. Nothing when admitted; otherwise how many
    /// whole seconds until the next add would be admitted (at least 1).
    std::optional<int> admit(const std::string& address, Clock::time_point now);

    /// Addresses currently tracked (buckets not yet full again).
    std::size_t trackedAddresses() const;

  private:
    struct Bucket {
        double tokens = 0;  ///< adds available, at most burst_
        Clock::time_point updated;
    };

    /// Forgets buckets that have refilled completely; they hold nothing a fresh bucket would not.
    void forgetFullBuckets(Clock::time_point now);

    double perSecond_;
    double burst_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t pruneAt_ = 1024;
};

}  // namespace volandra::server
