/*
 * Turns a replay's header or a verifier's outcome into a Verdict, and tallies verdicts. The
 * workers ask judgeHeader first and pass the outcome of a run to judge only when it returns
 * nothing. count then raises one counter per verdict, reading both its kind and its end. The
 * functions keep no state between calls.
 */
#include "server/verify/ReplayVerifier.h"

#include "common/ReplayHeader.h"
#include "common/ScoreProtocol.h"

namespace volandra::server {

// Settles only what needs no play. Both verdicts carry NotStarted and a score of 0, so that end
// alone does not mean Unavailable; the kind tells them apart.
std::optional<Verdict> judgeHeader(const VerificationJob& job) {
    const ReplayHeaderRead head = readReplayHeader(job.replay);
    if (!head.header)
        return Verdict{Verdict::Kind::Unplayable, 0, head.error, VerifierOutcome::End::NotStarted};
    if (head.header->difficulty != job.claimedDifficulty) {
        // An easy match sent as hard: refused before anything is played.
        const std::int32_t played = head.header->difficulty;
        // difficultyName is asked only for values from kEasy to kHard; for others the message
        // gives the bare number.
        const bool known = played >= ScoreProtocol::kEasy && played <= ScoreProtocol::kHard;
        return Verdict{Verdict::Kind::OtherDifficulty, 0,
                       "the replay is of difficulty " + std::to_string(played) +
                           (known ? " (" + std::string(ScoreProtocol::difficultyName(played)) + ")"
                                  : std::string()) +
                           ", not " + std::to_string(job.claimedDifficulty),
                       VerifierOutcome::End::NotStarted};
    }
    // Nothing here means undecided: the claimed score has not been looked at yet.
    return std::nullopt;
}

// Starts from the outcome's end and reason, so the cases below set only what differs.
Verdict judge(const VerificationJob& job, const VerifierOutcome& outcome) {
    using End = VerifierOutcome::End;
    Verdict verdict;
    verdict.end = outcome.end;
    verdict.reason = outcome.reason;
    switch (outcome.end) {
        case End::Played:
            // The scores must be equal, with no tolerance: a claim of 1200 that plays to 1180
            // becomes OtherScore with replayedScore 1180.
            verdict.replayedScore = outcome.match.score;
            verdict.kind = outcome.match.score == job.claimedScore ? Verdict::Kind::Verified
                                                                   : Verdict::Kind::OtherScore;
            verdict.reason =
                verdict.kind == Verdict::Kind::Verified
                    ? std::string()
                    : "the replay plays to score " + ScoreProtocol::scoreText(outcome.match.score) +
                          ", not the claimed " + ScoreProtocol::scoreText(job.claimedScore);
            break;
        case End::Refused:
            verdict.kind = Verdict::Kind::Unplayable;
            break;
        // Four endings share one kind. verdict.end still holds which it was, and count needs it.
        case End::MemoryLimit:
        case End::CpuLimit:
        case End::WallDeadline:
        case End::Crashed:
            verdict.kind = Verdict::Kind::OverLimits;
            break;
        case End::NotStarted:
            verdict.kind = Verdict::Kind::Unavailable;
            break;
    }
    return verdict;
}

// Takes no lock, as each increment is atomic. The queued, running and queueFull figures are not
// touched here.
void count(VerificationCounters& counters, const Verdict& verdict) {
    using End = VerifierOutcome::End;
    switch (verdict.kind) {
        case Verdict::Kind::Verified:
            ++counters.verified;
            return;
        case Verdict::Kind::OtherScore:
            ++counters.otherScore;
            return;
        case Verdict::Kind::OtherDifficulty:
            ++counters.otherDifficulty;
            return;
        case Verdict::Kind::Unplayable:
            ++counters.unplayable;
            return;
        case Verdict::Kind::Unavailable:
            ++counters.unavailable;
            return;
        case Verdict::Kind::OverLimits:
            // OverLimits has no counter of its own: it is split by end, and an end not named here
            // is counted as crashed.
            if (verdict.end == End::MemoryLimit)
                ++counters.memoryLimit;
            else if (verdict.end == End::CpuLimit)
                ++counters.cpuLimit;
            else if (verdict.end == End::WallDeadline)
                ++counters.wallDeadline;
            else
                ++counters.crashed;
            return;
    }
}

}  // namespace volandra::server
