/*
 * Refills buckets lazily: no timer runs, and a key's tokens are brought up to date from the
 * elapsed time when wait() or take() next asks for it. Both go through refilled(), which also
 * sweeps the map once it has grown enough.
 */
#include "server/protocol/TokenBuckets.h"

#include <algorithm>
#include <cmath>

namespace volandra::server {

// A burst below 1 is raised to 1, or no bucket could ever hold the whole token wait() asks for.
TokenBuckets::TokenBuckets(double perMinute, double burst)
    : perSecond_(perMinute / 60.0), burst_(std::max(1.0, burst)) {}

void TokenBuckets::setRate(double perMinute, double burst) {
    perSecond_ = perMinute / 60.0;
    burst_ = std::max(1.0, burst);
    if (unlimited())
        buckets_.clear();
}

TokenBuckets::Bucket& TokenBuckets::refilled(const std::string& key, Clock::time_point now) {
    // The sweep comes before the lookup because it could erase the very bucket whose reference is
    // returned.
    if (buckets_.size() >= pruneAt_) {
        forgetFullBuckets(now);
        // Amortised: the next sweep waits until the map has doubled again.
        pruneAt_ = std::max<std::size_t>(1024, buckets_.size() * 2);
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, elapsed) * perSecond_);
        bucket.updated = now;
    }
    return bucket;
}

std::optional<int> TokenBuckets::wait(const std::string& key, Clock::time_point now) {
    if (unlimited())
        return std::nullopt;
    const Bucket& bucket = refilled(key, now);
    if (bucket.tokens >= 1.0)
        return std::nullopt;
    // At 6 a minute (0.1 a second), a bucket holding 0.25 lacks 0.75: 7.5 seconds, answered as 8.
    const double seconds = (1.0 - bucket.tokens) / perSecond_;
    return std::max(1, static_cast<int>(std::ceil(seconds)));
}

void TokenBuckets::take(const std::string& key, Clock::time_point now) {
    if (!unlimited())
        refilled(key, now).tokens -= 1.0;
}

void TokenBuckets::forgetFullBuckets(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& item) {
        const double elapsed = std::chrono::duration<double>(now - item.second.updated).count();
        return item.second.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace volandra::server
