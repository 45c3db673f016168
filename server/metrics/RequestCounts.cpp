/*
 * Keeps a table of counters flattened into one array and repeated once per stripe. Adding resolves
 * path and status to one index and touches only the calling thread's stripe, while reading sums
 * that index over the stripes. The shape is fixed at construction, so adding and reading need no
 * lock.
 */
#include "server/metrics/RequestCounts.h"

#include <algorithm>

namespace volandra::server {

RequestCounts::RequestCounts(std::vector<std::string_view> paths)
    : paths_(paths.begin(), paths.end()) {
    paths_.emplace_back("other");
    constexpr std::size_t perLine = kLineBytes / sizeof(std::uint64_t);
    // Rounds up to whole lines, so that the next stripe starts on a line of its own: 7 rows of 13
    // columns are 91 cells, and (91 + 7) / 8 gives 12 lines.
    linesPerStripe_ = (paths_.size() * kColumns + perLine - 1) / perLine;
    lines_ = std::make_unique<Line[]>(kStripes * linesPerStripe_);
}

std::size_t RequestCounts::row(std::string_view path) const {
    for (std::size_t i = 0; i + 1 < paths_.size(); ++i) {
        if (paths_[i] == path)
            return i;
    }
    return paths_.size() - 1;
}

std::size_t RequestCounts::column(int status) {
    const auto at = std::find(std::begin(kStatuses), std::end(kStatuses), status);
    // An unlisted status leaves `at` at the end, which gives index 12, the last column.
    return static_cast<std::size_t>(at - std::begin(kStatuses));
}

void RequestCounts::count(std::string_view path, int status) {
    constexpr std::size_t perLine = kLineBytes / sizeof(std::uint64_t);
    const std::size_t index = row(path) * kColumns + column(status);
    lines_[threadStripe() * linesPerStripe_ + index / perLine].cells[index % perLine].fetch_add(
        1, std::memory_order_relaxed);
}

std::uint64_t RequestCounts::cell(std::size_t index) const {
    constexpr std::size_t perLine = kLineBytes / sizeof(std::uint64_t);
    std::uint64_t n = 0;
    // The stripes are read one after another while other threads may add, so the sum is not a
    // snapshot of one moment.
    for (std::size_t s = 0; s < kStripes; ++s) {
        n += lines_[s * linesPerStripe_ + index / perLine].cells[index % perLine].load(
            std::memory_order_relaxed);
    }
    return n;
}

std::uint64_t RequestCounts::value(std::string_view path, int status) const {
    return cell(row(path) * kColumns + column(status));
}

void RequestCounts::write(MetricsWriter& out) const {
    for (std::size_t r = 0; r < paths_.size(); ++r) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::uint64_t n = cell(r * kColumns + c);
            if (n == 0)
                continue;
            const std::string status =
                c < std::size(kStatuses) ? std::to_string(kStatuses[c]) : "other";
            out.sample({{"path", paths_[r]}, {"status", status}}, n);
        }
    }
}

}  // namespace volandra::server
