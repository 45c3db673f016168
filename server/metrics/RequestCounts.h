#pragma once
// Requests counted by path and status: a fixed table of relaxed atomic counters, one for each
// path the server answers and each status it gives, plus an "other" row and column, so that
// neither a client's made-up paths nor an odd status can grow the table or the metrics page. The
// table is striped (Stripe.h): each I/O thread counts in lines of its own.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/metrics/MetricsRegistry.h"
#include "server/metrics/Stripe.h"

namespace volandra::server {

class RequestCounts {
  public:
    /// The statuses counted each on their own; any other counts as "other".
    static constexpr int kStatuses[] = {200, 400, 403, 404, 405, 408, 413, 414, 429, 431, 500, 503};

    /// Counts by each of `paths`; any other path counts as "other".
    explicit RequestCounts(std::vector<std::string_view> paths);

    void count(std::string_view path, int status);

    /// The count of `path` ("other" for the rest) and `status` (0 for the others).
    std::uint64_t value(std::string_view path, int status) const;

    /// One sample labelled path and status for every pair counted at least once.
    void write(MetricsWriter& out) const;

  private:
    std::size_t row(std::string_view path) const;
    static std::size_t column(int status);

    /// Cells of one stripe, in lines that no other stripe shares.
    struct alignas(kLineBytes) Line {
        std::array<std::atomic<std::uint64_t>, kLineBytes / sizeof(std::uint64_t)> cells{};
    };
    std::uint64_t cell(std::size_t index) const;

    std::vector<std::string> paths_;  ///< then "other"
    static constexpr std::size_t kColumns = std::size(kStatuses) + 1;
    std::size_t linesPerStripe_ = 0;
    std::unique_ptr<Line[]> lines_;  ///< stripe by stripe, each row by row
};

}  // namespace volandra::server
