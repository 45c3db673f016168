#pragma once
// One table of replays and the verdict each must get, for every verifier behind the
// ReplayVerifier interface (the local pool, the PostgreSQL job table): they judge alike.

#include <cstdint>
#include <string>
#include <vector>

#include "server/verify/ReplayVerifier.h"
#include "support/server/RecordedReplays.h"

namespace volandra::server::testing {

struct VerdictCase {
    const char* name;
    std::string replay;
    std::int32_t claimed;
    int difficulty;
    Verdict::Kind kind;
    std::int32_t replayed;
};

/// Hostile-verifier replays with their claims: one of each verdict, two unplayable, one crash.
inline std::vector<VerdictCase> hostileVerdictCases() {
    using Kind = Verdict::Kind;
    return {
        {"the claimed score", hostileReplay(2, "score 1500"), 1500, 2, Kind::Verified, 1500},
        {"another score", hostileReplay(2, "score 1500"), 1501, 2, Kind::OtherScore, 1500},
        {"easy sent as hard", hostileReplay(0, "score 1500"), 1500, 2, Kind::OtherDifficulty, 0},
        {"no replay", "garbage", 1500, 2, Kind::Unplayable, 0},
        {"refused by the verifier", hostileReplay(2, "refuse"), 1500, 2, Kind::Unplayable, 0},
        {"a crash", hostileReplay(2, "crash"), 1500, 2, Kind::OverLimits, 0},
    };
}

}  // namespace volandra::server::testing
