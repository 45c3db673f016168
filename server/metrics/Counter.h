#pragma once
// A count that only goes up, kept by the code that counts and read by the metrics page. Counting
// is one relaxed atomic add: no order with other memory is needed, since a scrape reads each
// count on its own and a count a moment old is as good as the present one.

#include <atomic>
#include <cstdint>

namespace volandra::server {

class Counter {
  public:
    void add(std::uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
    std::uint64_t value() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::uint64_t> value_{0};
};

}  // namespace volandra::server
