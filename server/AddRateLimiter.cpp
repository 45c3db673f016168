/*
 * Lets each address spend tokens that refill with elapsed time, worked out on its next call, while
 * a mutex guards the shared map and occasional sweeps drop buckets that are full again.
 */
#include "server/AddRateLimiter.h"

#include <algorithm>
#include <cmath>

namespace volandra::server {

// A burst under 1 is raised to 1, or no bucket could ever hold a whole token.
AddRateLimiter::AddRateLimiter(double perMinute, double burst)
    : perSecond_(perMinute / 60.0), burst_(std::max(1.0, burst)) {}

std::optional<int> AddRateLimiter::admit(const std::string& address, Clock::time_point now) {
    if (perSecond_ <= 0) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= pruneAt_) {
        forgetFullBuckets(now);
        // Amortised: the next sweep waits until the map has doubled again.
        pruneAt_ = std::max<std::size_t>(1024, buckets_.size() * 2);
    }
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        // The caller supplies now, which may precede the last update; a negative gap adds nothing.
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, elapsed) * perSecond_);
        bucket.updated = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    // At 6 a minute, a bucket holding 0.75 tokens waits 2.5 seconds, reported as 3.
    const double wait = (1.0 - bucket.tokens) / perSecond_;
    return std::max(1, static_cast<int>(std::ceil(wait)));
}

std::size_t AddRateLimiter::trackedAddresses() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

// The caller must hold mutex_.
void AddRateLimiter::forgetFullBuckets(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& item) {
        const double elapsed = std::chrono::duration<double>(now - item.second.updated).count();
        return item.second.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace volandra::server
