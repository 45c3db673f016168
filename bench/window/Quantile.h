#pragma once
// The one order statistic the window benchmarks report their series by.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace benchwindow {

/// The `q` quantile of `values` (0.5 the median, 0.99 the p99), nearest rank; 0 when empty.
inline double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

}  // namespace benchwindow
