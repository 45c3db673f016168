/*
 * Publishes a verifier's counters as three metric families: jobs by state, refusals, and verdicts
 * by kind. It registers callbacks, not values, so the figures are read afresh whenever a callback
 * runs.
 */
#include "server/verify/VerifierMetrics.h"

namespace volandra::server {

void addVerifierMetrics(MetricsRegistry& metrics, const VerificationCounters& counters) {
    using Type = MetricsRegistry::Type;
    // Relaxed loads suffice as each figure stands alone. They are not one snapshot: a job moving
    // from queued to running during a read may show in both states or in neither.
    auto read = [](const std::atomic<std::uint64_t>& counter) {
        return counter.load(std::memory_order_relaxed);
    };
    metrics.add("volandra_scores_verifier_jobs", Type::Gauge,
                "Replays in the verifier now, waiting in its queue or being played.",
                [&counters, read](MetricsWriter& out) {
                    out.sample({{"state", "queued"}}, read(counters.queued));
                    out.sample({{"state", "running"}}, read(counters.running));
                });
    metrics.add(
        "volandra_scores_verifier_queue_full_total", Type::Counter,
        "Replays refused because the verifier's queue was full.",
        [&counters, read](MetricsWriter& out) { out.sample({}, read(counters.queueFull)); });
    metrics.add("volandra_scores_verifier_verdicts_total", Type::Counter,
                "Replays played again, by verdict.", [&counters, read](MetricsWriter& out) {
                    // Holds pointers because atomics cannot be copied. A new verdict counter needs
                    // a row here as well as a branch in count().
                    const std::pair<const char*, const std::atomic<std::uint64_t>*> verdicts[] = {
                        {"verified", &counters.verified},
                        {"other_score", &counters.otherScore},
                        {"other_difficulty", &counters.otherDifficulty},
                        {"unplayable", &counters.unplayable},
                        {"cpu_limit", &counters.cpuLimit},
                        {"memory_limit", &counters.memoryLimit},
                        {"wall_deadline", &counters.wallDeadline},
                        {"crashed", &counters.crashed},
                        {"unavailable", &counters.unavailable},
                    };
                    // Writes a sample for every row, so a verdict that has not occurred yet
                    // appears as 0.
                    for (const auto& [verdict, counter] : verdicts)
                        out.sample({{"verdict", verdict}}, read(*counter));
                });
}

}  // namespace volandra::server
