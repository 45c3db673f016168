#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace volandra::bench {

/// The share of each request kind in a load run, as weights (25/50/25 is the game's mix).
struct RequestMix {
    double adds = 25;
    double tables = 50;
    double positions = 25;
};

/// What one load run is asked to do.
struct LoadPlan {
    int port = 0;
    int serverPid = 0;      ///< whose CPU time is measured; 0 to skip
    std::string sharedKey;  ///< signs the adds and positions
    int connections = 64;   ///< kept-alive connections, one client thread each
    std::chrono::milliseconds duration{10000};
    RequestMix mix;
    int difficulty = -1;            ///< the only difficulty asked about, or -1 for all three
    std::uint32_t seed = 1;         ///< for the request draws
    bool freshConnections = false;  ///< a new connection for every request (times accept too)
    /// Where the clients connect from: another loopback address than an attack's keeps them
    /// clear of the server's per-address connection cap.
    std::string sourceAddress = "127.0.0.1";
};

/// Latency figures of one kind of request, in milliseconds.
struct LatencySummary {
    std::uint64_t count = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

/// What a load run measured.
struct LoadResult {
    std::uint64_t requests = 0;   ///< answered with the expected status
    std::uint64_t failures = 0;   ///< no answer, or an unexpected status
    double seconds = 0;           ///< wall time of the run
    double serverCpuSeconds = 0;  ///< user + system time the server spent during the run
    LatencySummary all, adds, tables, positions;

    double requestsPerSecond() const { return seconds > 0 ? requests / seconds : 0; }
    double requestsPerCpuSecond() const {
        return serverCpuSeconds > 0 ? requests / serverCpuSeconds : 0;
    }
};

/// Runs `plan.connections` closed-loop clients for `plan.duration`, each sending its next
/// request as soon as the previous answer came.
LoadResult runLoad(const LoadPlan& plan);

/// The p50, p99 and max of `millis` (sorted in place).
LatencySummary summarize(std::vector<double>& millis);

/// User + system CPU seconds that process `pid` has used so far; 0 when it cannot be read.
double processCpuSeconds(int pid);

/// The resident memory of process `pid`, in KiB; 0 when it cannot be read.
long processResidentKiB(int pid);

}  // namespace volandra::bench
