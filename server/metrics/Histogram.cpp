#include "server/metrics/Histogram.h"

#include <algorithm>

namespace volandra::server {

Histogram::Histogram(std::initializer_list<double> bounds)
    : bounds_(bounds), buckets_(std::make_unique<std::atomic<std::uint64_t>[]>(bounds_.size())) {}

void Histogram::observe(double value) {
    const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), value);
    if (at != bounds_.end())
        buckets_[at - bounds_.begin()].fetch_add(1, std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
    sum_.fetch_add(value, std::memory_order_relaxed);
}

}  // namespace volandra::server
