#pragma once
// What the HTTP front counts: requests by path and status, how long each took from its last
// byte to its answer being ready, and the connections taken and refused. Owned by the front,
// counted by its connections (relaxed atomics), read by the metrics page.

#include <string_view>
#include <vector>

#include "server/metrics/Counter.h"
#include "server/metrics/Histogram.h"
#include "server/metrics/RequestCounts.h"

namespace volandra::server {

struct FrontMetrics {
    explicit FrontMetrics(std::vector<std::string_view> paths) : requests(std::move(paths)) {}

    RequestCounts requests;
    /// Seconds from a request's whole head being read to its answer being ready to write: the
    /// server's own time (an add's includes its commit), not the network's.
    Histogram latencySeconds{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                             0.025,  0.05,    0.1,    0.25,  0.5,    1,     2.5};
    Counter connectionsAccepted;
    Counter refusedTableFull;    ///< over --max-connections
    Counter refusedAddressFull;  ///< over --connections-per-address
};

}  // namespace volandra::server
