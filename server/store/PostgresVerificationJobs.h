#pragma once
// The replays waiting to be played again, as a table of the score database shared by every
// server and verifier worker on it (the worker's side is PostgresVerificationWorker). A job is
// one replay with the name, claimed score, difficulty and client address it came with; it is
// waiting until a worker records its verdict, which is final.
//
// One job per replay: the same bytes sent again with the same name, claimed score and
// difficulty (a client retrying after an answer it never got) find the job already there, and
// its outcome, instead of queueing a second one, so a retry never stores a score twice.
//
// Channels: an enqueue notifies "volandra_verification_waiting"; an outcome recorded notifies
// "volandra_verification_done" with the job's id as payload, both when their statement commits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

namespace volandra::server {

/// One replay to verify, as its request brought it.
struct QueuedReplay {
    std::int64_t id = 0;  ///< assigned when queued
    std::string replay;   ///< the replay file's bytes
    int difficulty = 0;   ///< as claimed by the request
    std::string name;
    std::int32_t claimedScore = 0;
    std::string clientAddress;
};

/// What the replay turned out to be, recorded once per job.
struct RecordedVerdict {
    enum class Kind {
        Verified,         ///< played to the end of its match with the claimed score and difficulty
        OtherScore,       ///< played to the end with `replayedScore`, not the claimed one
        OtherDifficulty,  ///< a replay of another difficulty than the claimed one
        Unplayable,       ///< does not parse, or its match does not end
        OverLimits,       ///< its verifier hit a limit or crashed, or its workers were lost
    };
    Kind kind = Kind::Unplayable;
    std::int32_t replayedScore = 0;  ///< for Verified and OtherScore
    std::string reason;              ///< one line, for every kind but Verified
    std::int64_t scoreId = 0;        ///< the stored row, for Verified
};

class PostgresVerificationJobs {
  public:
    static constexpr const char* kWaitingChannel = "volandra_verification_waiting";
    static constexpr const char* kDoneChannel = "volandra_verification_done";

    /// Creates the job tables when missing, inside the caller's schema transaction.
    static void createTables(PGconn* connection);
    /// Prepares the statements below (and the worker's) on `connection`.
    static void prepareStatements(PGconn* connection);

    /// Queues `job` (its id ignored) and returns the id of its job, the one queued before for
    /// the same replay, name, score and difficulty when there is one; nullopt, queueing nothing,
    /// when `waitingCap` jobs are waiting already. Commits before returning.
    static std::optional<std::int64_t> enqueue(PGconn* connection, const QueuedReplay& job,
                                               std::size_t waitingCap);

    /// "verified", "other score", "other difficulty", "unplayable", "over limits": a verdict's
    /// kind as the table holds it.
    static const char* kindName(RecordedVerdict::Kind kind);

    /// The verdicts of those of `ids` whose job is done, by id.
    static std::vector<std::pair<std::int64_t, RecordedVerdict>> verdicts(
        PGconn* connection, const std::vector<std::int64_t>& ids);
};

}  // namespace volandra::server
