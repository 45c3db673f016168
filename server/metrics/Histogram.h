#pragma once
// How many observations fell at or under each of a fixed set of bounds, with their count and sum,
// as Prometheus keeps a histogram. Observing is a search of the (few) bounds and three relaxed
// atomic adds; a scrape may see one observation counted in a bucket and not yet in the sum,
// which a rate over a scrape interval never notices.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace volandra::server {

class Histogram {
  public:
    /// `bounds` increasing; an observation above the last counts in +Inf only.
    explicit Histogram(std::initializer_list<double> bounds);

    void observe(double value);

    const std::vector<double>& bounds() const { return bounds_; }
    /// Observations at or under bounds()[i] (not cumulative).
    std::uint64_t bucket(std::size_t i) const {
        return buckets_[i].load(std::memory_order_relaxed);
    }
    std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }
    double sum() const { return sum_.load(std::memory_order_relaxed); }

  private:
    std::vector<double> bounds_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;  ///< one per bound
    std::atomic<std::uint64_t> count_{0};
    std::atomic<double> sum_{0};
};

}  // namespace volandra::server
