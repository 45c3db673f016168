#pragma once

#include <cstdint>
#include <map>

namespace volandra::bench {

/// What a run of malformed requests saw.
struct MalformedResult {
    std::uint64_t sent = 0;
    std::map<int, std::uint64_t> statuses;  ///< answer status -> count; -1 for no answer
    long residentBeforeKiB = 0;             ///< server memory after the warm-up
    long residentAfterKiB = 0;
    bool stillServing = false;  ///< a good table request was answered 200 afterwards
};

/// Sends `count` malformed requests (a fixed cycle of kinds: bad fields, bad check values,
/// bad escapes and UTF-8, oversized targets and headers, garbage request lines, bodies, torn
/// requests) from `connections` clients, after a warm-up of `warmUp` of the same, and measures
/// the resident memory of process `serverPid` before and after.
MalformedResult runMalformed(int port, int serverPid, std::uint64_t count, std::uint64_t warmUp,
                             int connections);

}  // namespace volandra::bench
