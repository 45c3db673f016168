#pragma once
// How many observations fell at or under each of a fixed set of bounds, with their count and sum,
// as Prometheus keeps a histogram. Observing is a search of the (few) bounds and three relaxed
// atomic adds in the calling thread's stripe (Stripe.h); a scrape adds the stripes up, and may see
// one observation counted in a bucket and not yet in the sum, which a rate over a scrape interval
// never notices.

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "server/metrics/Stripe.h"

namespace volandra::server {

class Histogram {
  public:
    static constexpr std::size_t kMostBounds = 16;

    /// `bounds` increasing, at most kMostBounds of them; an observation above the last counts
    /// in +Inf only.
    explicit Histogram(std::initializer_list<double> bounds);

    void observe(double value);

    const std::vector<double>& bounds() const { return bounds_; }
    /// Observations at or under bounds()[i] and above the bound before (not cumulative).
    std::uint64_t bucket(std::size_t i) const;
    std::uint64_t count() const;
    double sum() const;

  private:
    struct alignas(kLineBytes) Stripe {
        std::array<std::atomic<std::uint64_t>, kMostBounds> buckets{};
        std::atomic<std::uint64_t> count{0};
        std::atomic<double> sum{0};
    };

    std::vector<double> bounds_;
    std::unique_ptr<Stripe[]> stripes_;  ///< kStripes of them
};

}  // namespace volandra::server
