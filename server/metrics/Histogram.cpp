/*
 * Spreads observations over stripes chosen by thread, so threads dealt different stripes never
 * write the same counters, and adds the stripes up on every read. Those totals are sums of relaxed
 * loads, not one snapshot: bucket(), count() and sum() read while others observe may disagree by
 * the observations under way.
 */
#include "server/metrics/Histogram.h"

#include <algorithm>
#include <stdexcept>

namespace volandra::server {

Histogram::Histogram(std::initializer_list<double> bounds)
    : bounds_(bounds), stripes_(std::make_unique<Stripe[]>(kStripes)) {
    if (bounds_.size() > kMostBounds)
        throw std::invalid_argument("a histogram of more bounds than it can hold");
}

void Histogram::observe(double value) {
    Stripe& stripe = stripes_[threadStripe()];
    const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), value);
    // With bounds {1, 5}, 1 lands in bucket 0, 3 in bucket 1, and 7 in no bucket, only in count
    // and sum.
    if (at != bounds_.end())
        stripe.buckets[static_cast<std::size_t>(at - bounds_.begin())].fetch_add(
            1, std::memory_order_relaxed);
    stripe.count.fetch_add(1, std::memory_order_relaxed);
    // Uncontended: only this thread (and those dealt the same stripe) writes the line.
    stripe.sum.fetch_add(value, std::memory_order_relaxed);
}

std::uint64_t Histogram::bucket(std::size_t i) const {
    std::uint64_t n = 0;
    for (std::size_t s = 0; s < kStripes; ++s)
        n += stripes_[s].buckets[i].load(std::memory_order_relaxed);
    return n;
}

std::uint64_t Histogram::count() const {
    std::uint64_t n = 0;
    for (std::size_t s = 0; s < kStripes; ++s)
        n += stripes_[s].count.load(std::memory_order_relaxed);
    return n;
}

double Histogram::sum() const {
    double total = 0;
    for (std::size_t s = 0; s < kStripes; ++s)
        total += stripes_[s].sum.load(std::memory_order_relaxed);
    return total;
}

}  // namespace volandra::server
