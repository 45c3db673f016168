#pragma once
// The verifier's figures on the metrics page: its queue (jobs waiting, jobs being played), the
// jobs refused for a full queue, and its verdicts by kind. Whoever runs a verifier adds them with
// one call, once, before the metrics are first read.

#include "server/metrics/MetricsRegistry.h"
#include "server/verify/ReplayVerifier.h"

namespace volandra::server {

/// Adds the families of `counters` to `metrics`; `counters` must outlive every render.
void addVerifierMetrics(MetricsRegistry& metrics, const VerificationCounters& counters);

}  // namespace volandra::server
