#include "server/metrics/RequestCounts.h"

#include <algorithm>

namespace volandra::server {

RequestCounts::RequestCounts(std::vector<std::string_view> paths)
    : paths_(paths.begin(), paths.end()) {
    paths_.emplace_back("other");
    counts_ = std::make_unique<Counter[]>(paths_.size() * kColumns);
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
    return static_cast<std::size_t>(at - std::begin(kStatuses));
}

void RequestCounts::count(std::string_view path, int status) {
    counts_[row(path) * kColumns + column(status)].add();
}

std::uint64_t RequestCounts::value(std::string_view path, int status) const {
    return counts_[row(path) * kColumns + column(status)].value();
}

void RequestCounts::write(MetricsWriter& out) const {
    for (std::size_t r = 0; r < paths_.size(); ++r) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::uint64_t n = counts_[r * kColumns + c].value();
            if (n == 0)
                continue;
            const std::string status =
                c < std::size(kStatuses) ? std::to_string(kStatuses[c]) : "other";
            out.sample({{"path", paths_[r]}, {"status", status}}, n);
        }
    }
}

}  // namespace volandra::server
