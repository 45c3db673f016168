#pragma once
// A token bucket per key: `burst` tokens at once, refilled at `perMinute` tokens a minute. A rate
// of 0 a minute never refuses. Buckets that have refilled completely are forgotten, so memory
// follows the keys seen recently, not every key ever seen. Not thread-safe: its owner locks.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace volandra::server {

class TokenBuckets {
  public:
    using Clock = std::chrono::steady_clock;

    TokenBuckets(double perMinute, double burst);

    /// From now on `perMinute` and `burst`; a bucket fuller than the new burst is cut to it at
    /// its next use, and a limit turned off forgets every bucket.
    void setRate(double perMinute, double burst);

    /// True when the limit is off.
    bool unlimited() const { return perSecond_ <= 0; }

    /// Nothing when `key`'s bucket holds a whole token at `now`; otherwise whole seconds until it
    /// will (at least 1). Takes nothing.
    std::optional<int> wait(const std::string& key, Clock::time_point now);

    /// Takes one token from `key`'s bucket (which may go below one after wait() said yes).
    void take(const std::string& key, Clock::time_point now);

    /// Keys currently tracked.
    std::size_t size() const { return buckets_.size(); }

  private:
    struct Bucket {
        double tokens = 0;  ///< at most burst_
        Clock::time_point updated;
    };

    Bucket& refilled(const std::string& key, Clock::time_point now);
    void forgetFullBuckets(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t pruneAt_ = 1024;
};

}  // namespace volandra::server
