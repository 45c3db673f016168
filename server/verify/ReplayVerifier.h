#pragma once
// Verification of sent replays, as the request handler sees it: a job (a replay and the score
// and difficulty claimed for it) is submitted, and its verdict comes back later through a
// callback. Who plays the replay, where and when (a pool of verifier processes on this machine,
// workers elsewhere taking jobs from a shared queue) is the implementation's.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/verify/VerifierProcess.h"

namespace volandra::server {

/// One replay to verify against what its sender claims.
struct VerificationJob {
    std::string replay;  ///< the replay file's bytes
    std::int32_t claimedScore = 0;
    int claimedDifficulty = 0;
    std::string name;  ///< the name the score is sent with
    std::string from;  ///< the sender's client address key (protocol/ClientAddress)
};

/// What became of a job.
struct Verdict {
    enum class Kind {
        Verified,         ///< played to the end of its match with the claimed score and difficulty
        OtherScore,       ///< played to the end with `replayedScore`, not the claimed one
        OtherDifficulty,  ///< the replay is of another difficulty than the claimed one
        Unplayable,       ///< the replay does not parse or its match does not end
        OverLimits,       ///< its verifier hit its CPU, memory or wall limit, or crashed
        Unavailable,      ///< no verifier could be run (the server's fault, not the replay's)
    };
    Kind kind = Kind::Unavailable;
    std::int32_t replayedScore = 0;  ///< for Verified and OtherScore
    std::string reason;              ///< one printable line for every kind but Verified
    VerifierOutcome::End end = VerifierOutcome::End::NotStarted;  ///< how the verifier ended
    /// For Verified: the row the verifier stored the score in itself, together with the job
    /// (a verifier over a shared job table does); 0 when the caller is to store it.
    std::int64_t storedId = 0;
};

/// Running figures of a verifier, for metrics: plain counters, read from any thread.
struct VerificationCounters {
    std::atomic<std::uint64_t> queued{0};   ///< jobs waiting now
    std::atomic<std::uint64_t> running{0};  ///< jobs being played now
    std::atomic<std::uint64_t> verified{0};
    std::atomic<std::uint64_t> otherScore{0};
    std::atomic<std::uint64_t> otherDifficulty{0};
    std::atomic<std::uint64_t> unplayable{0};
    std::atomic<std::uint64_t> cpuLimit{0};
    std::atomic<std::uint64_t> memoryLimit{0};
    std::atomic<std::uint64_t> wallDeadline{0};
    std::atomic<std::uint64_t> crashed{0};
    std::atomic<std::uint64_t> unavailable{0};
    std::atomic<std::uint64_t> queueFull{0};  ///< jobs refused because the queue was full
};

class ReplayVerifier {
  public:
    /// Receives a job's verdict, on a thread of the verifier's own; it must not block.
    using Done = std::function<void(Verdict verdict)>;

    /// Whether a job was taken.
    struct Submission {
        bool queued = false;
        /// When not queued: seconds after which the queue will likely have room again.
        int retryAfterSeconds = 0;
    };

    virtual ~ReplayVerifier() = default;

    /// Takes `job` and calls `done` exactly once with its verdict, later; or, when the queue is
    /// full or the verifier is stopping, refuses it at once and never calls `done`.
    virtual Submission submit(VerificationJob job, Done done) = 0;

    /// The figures so far.
    virtual const VerificationCounters& counters() const = 0;

    /// Refuses further jobs and gives the waiting ones their Unavailable verdict now, as the
    /// server stops. A verifier whose jobs wait elsewhere (a shared job table) may leave them:
    /// their callers then hear by their own deadline.
    virtual void stop() {}
};

/// The verdict on `job` of a verifier that ended with `outcome`.
Verdict judge(const VerificationJob& job, const VerifierOutcome& outcome);

/// The verdict on `job` that its header alone gives (it does not parse, it is of another
/// difficulty than claimed), or nothing when it must be played.
std::optional<Verdict> judgeHeader(const VerificationJob& job);

/// Counts `verdict` in `counters`.
void count(VerificationCounters& counters, const Verdict& verdict);

}  // namespace volandra::server
